#include "app/run.hpp"

#include "app/automation_commands.hpp"
#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/pending_files.hpp"
#include "app/runtime.hpp"
#include "app/version.hpp"
#include "diagnostics/diagnostics.hpp"
#include "marks/mark_session.hpp"
#include "pdf/outline.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "recovery/recovery_store.hpp"
#include "sharing/sharing.hpp"
#include "shell/shell.hpp"
#include "tools/temp_files.hpp"
#include "tools/thumbnails.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>

namespace vellumo::app {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

class ThreadStartError : public std::system_error {
public:
    using std::system_error::system_error;
};

std::string working_folder() {
    std::string buf(4096, '\0');
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    // A folder that is not valid UTF-8 cannot be joined into a path the page can use.
    return platform::is_valid_utf8(buf) ? buf : std::string();
}

// Once the window exists: note the start, open this run's recovery session,
// remove (on the blocking pool) the temporary folders earlier runs left behind
// register the office sharing state (its threads send their window events through
// `events`) and queue the PDF files of the command line.
void setup_app(CallContext& context, const std::shared_ptr<sharing::EventSender>& events,
               const std::vector<std::string>& args, const std::string& cwd) {
    diagnostics::note_startup_diagnostics(kVersion);
    diagnostics::append_diagnostic("startup", "window about to be created");
    if (auto data = platform::app_data_dir()) recovery::start_recovery_session(*data / "recovery");
    Runtime::shared().spawn_blocking([] { tools::remove_stale_temp_folders(); });
    context.manage(sharing::make_sharing(events));
    queue_launch_files(args, cwd);
}

}  // namespace

shell::AppConfig generate_app_context() {
    shell::AppConfig config;
    config.assets = shell::embedded_assets();
    if (!config.assets.find("/index.html")) throw std::runtime_error("the embedded web interface has no index.html");
    const std::vector<std::string> hashes(config.assets.script_hashes.begin(), config.assets.script_hashes.end());
    config.content_security_policy = shell::content_security_policy(hashes);
    return config;
}

shell::AppConfig run_on_context_thread(const std::function<shell::AppConfig()>& body) {
    struct Job {
        const std::function<shell::AppConfig()>* body;
        std::optional<shell::AppConfig> result;
        std::exception_ptr error;
    } job{&body, std::nullopt, nullptr};

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    const int err = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            try {
                j->result = (*j->body)();
            } catch (...) {
                j->error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (err != 0) throw ThreadStartError(err, std::generic_category());
    pthread_setname_np(thread, "app-context-gen");
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return std::move(*job.result);
}

int run_with(int argc, char** argv, const std::function<shell::AppConfig()>& generate) {
    shell::AppConfig config;
    try {
        config = run_on_context_thread(generate);
    } catch (const ThreadStartError& e) {
        std::cerr << "unable to create thread with 8MiB stack: " << e.code().message() << std::endl;
        return kStartupFailure;
    } catch (const std::exception& e) {
        std::cerr << "vellumo: the generated application context failed during its creation: " << e.what() << std::endl;
        return kStartupFailure;
    }

    shell::Options options;
    platform::Handover launch{working_folder(), {}};
    for (int i = 0; i < argc; ++i) {
        launch.args.emplace_back(argv[i]);
        if (i > 0 && std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }

    Runtime& runtime = Runtime::shared();
    std::optional<CallContext> context;
    shell::Callbacks callbacks;
    std::shared_ptr<sharing::EventSender> events;
    callbacks.setup = [&](Host& host) {
        context.emplace(host, runtime);
        context->manage(std::make_shared<marks::MarkSession>());
        context->manage(std::make_shared<pdf::OutlineReaders>());
        context->manage(std::make_shared<tools::ThumbnailSources>());
        events = std::make_shared<sharing::EventSender>(&host);
        setup_app(*context, events, launch.args, launch.cwd);
    };
    const CommandTable& table = options.automation ? automation_command_table() : command_table();
    callbacks.invoke = [&](Request request, ReplySink reply) {
        return dispatch_command(table, std::move(request), *context, std::move(reply));
    };
    callbacks.on_second_instance = [](Host& host, const platform::Handover& later) {
        on_second_instance(host, later.args, later.cwd);
    };
    // The heartbeat thread stops before this run's recovery folder is removed;
    // no outside program outlives the window.
    callbacks.on_exit = [&events] {
        if (events) events->detach();  // the sharing threads outlive the window
        platform::kill_running_programs();
        recovery::end_recovery_session();
    };

    int code;
    try {
        code = shell::run_application(argc, argv, config, options, callbacks, launch);
    } catch (const std::exception& e) {
        std::cerr << "vellumo: failed to build the application: " << e.what() << std::endl;
        return kStartupFailure;
    }
    // The window is gone and this run's files are cleaned up. Commands still
    // running hold references to the window and the managed states: end the
    // process without waiting for them (every file they write is replaced
    // atomically, so an interrupted write leaves the old file).
    platform::kill_running_programs();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

int run(int argc, char** argv) {
    return run_with(argc, argv, generate_app_context);
}

}  // namespace vellumo::app
