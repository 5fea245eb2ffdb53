/*
 * Finds a request's command, reads its arguments and runs the body that the reader returned,
 * passing the outcome to the ReplySink. dispatch_command decides where these two steps run, while
 * read_args and run_body do the same work in every mode and turn exceptions into replies. Queued
 * tasks hold plain pointers to the Command and, through Args, to the context, so the table and the
 * context must outlive them.
 */
#include "app/dispatcher.hpp"

#include "platform/format.hpp"
#include <memory>

namespace vellumo::app {

Reply task_failed(const std::string& failure) { return Reply::error("Task failed: " + failure); }

WorkerFailure answer_on_failure(Json value) {
    return [value = std::move(value)](const std::string&) { return Reply::json(value); };
}

std::string command_not_found(std::string_view name) { return vellumo::format("Command {} not found", name); }

void CommandTable::add(std::string name, RunMode mode, Reader read, WorkerFailure on_failure) {
    // The key is a separate copy because name itself is moved into the Command in the same call.
    std::string key = name;
    auto [it, inserted] =
        commands_.emplace(std::move(key), Command{std::move(name), mode, std::move(read), std::move(on_failure)});
    // emplace leaves the earlier row untouched when the name is taken, so it->first is the name
    // already registered.
    if (!inserted) throw std::logic_error("command registered twice: " + it->first);
}

const Command* CommandTable::find(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

namespace {

std::string failure_text(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Runs a body and turns what it throws into the reply. Failures other than a
// CommandError are the worker's failure.
Reply run_body(const Body& body, const WorkerFailure& on_failure) {
    try {
        return body();
    } catch (const CommandError& e) {
        return Reply::error_value(e.value());
    } catch (...) {
        return on_failure(failure_text(std::current_exception()));
    }
}

// Reads the arguments: an ArgError becomes the reply and no body is returned.
Body read_args(const Command& command, Args& args, Reply& error) {
    try {
        return command.read(args);
    } catch (const ArgError& e) {
        error = Reply::error(e.what());
    } catch (const CommandError& e) {
        error = Reply::error_value(e.value());
    } catch (const std::exception& e) {
        error = Reply::error(vellumo::format("invalid args for command `{}`: {}", command.name, e.what()));
    }
    return {};
}

}  // namespace

bool dispatch_command(const CommandTable& table, Request request, CallContext& context, ReplySink reply) {
    const Command* command = table.find(request.name);
    if (!command) return false;

    // request.name is moved from here on, so the lookup above has to come first.
    auto args = std::make_shared<Args>(std::move(request.name), std::move(request.payload), &context);
    switch (command->mode) {
    case RunMode::AtOnce: {
        Reply error;
        Body body = read_args(*command, *args, error);
        // An empty body means that read_args has filled error, so a reader must return a callable
        // one. AtOnce and Task pass task_failed here; a command's own on_failure is used in Pool
        // mode.
        reply(body ? run_body(body, task_failed) : std::move(error));
        break;
    }
    case RunMode::Task:
        context.runtime().spawn([command, args, reply = std::move(reply)] {
            Reply error;
            Body body = read_args(*command, *args, error);
            reply(body ? run_body(body, task_failed) : std::move(error));
        });
        break;
    case RunMode::Pool:
        context.runtime().spawn([command, args, reply = std::move(reply), runtime = &context.runtime()]() mutable {
            Reply error;
            Body body = read_args(*command, *args, error);
            // The return keeps reply from being moved twice: it goes either to the argument error
            // or on to the pool worker.
            if (!body) return reply(std::move(error));
            runtime->spawn_blocking([command, body = std::move(body), reply = std::move(reply)] {
                reply(run_body(body, command->on_failure));
            });
        });
        break;
    }
    return true;
}

}  // namespace vellumo::app
