// Runs commands of one module through the real dispatcher, the way the window
// does, and waits for their replies.
#pragma once

#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/host.hpp"
#include "app/runtime.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace vellumo::testing {

struct CommandHarness {
    explicit CommandHarness(app::Host& h) : host(h) {}
    app::Host& host;
    app::Runtime runtime{2, 4};
    // Built from host and runtime, and members are initialised in the order of their declaration,
    // so it must stay below both.
    app::CallContext context{host, runtime};
    app::CommandTable table;

    app::Reply call(const std::string& name, const app::Json& args = app::Json::object()) {
        return call_raw(name, args.dump());
    }
    app::Reply call_raw(const std::string& name, const std::string& json) {
        // Held by a shared_ptr because a lambda that captured the promise itself could not be
        // copied, which a std::function would require.
        auto promise = std::make_shared<std::promise<app::Reply>>();
        auto future = promise->get_future();
        if (!app::dispatch_command(table, app::Request{name, app::Payload::json(json)}, context,
                                   [promise](app::Reply r) { promise->set_value(std::move(r)); }))
            throw std::logic_error("no such command: " + name);
        // Blocks until the handler has replied; a handler that never replies hangs the test.
        return future.get();
    }
};

// A fresh empty folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("vellumo-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken rights away from the folder, and without them remove_all could not
        // empty it. Errors go to ec, so that the destructor does not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard output of a shell command.
inline std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

inline std::string quoted(const std::filesystem::path& p) {
    std::string s = "'";
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : p.string()) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

}  // namespace vellumo::testing
