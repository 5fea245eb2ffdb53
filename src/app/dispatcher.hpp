// The command dispatcher: matches a request's name against the command table,
// reads its arguments and runs its body in the command's run mode, then sends
// exactly one reply.
//
// Run modes:
//  - AtOnce: arguments read and body run inside the caller (the shell's IPC
//    handler on the main thread); the reply is sent before dispatch returns.
//  - Task: a task on the runtime's workers reads the arguments and runs the body.
//  - Pool: a task reads the arguments, then the body runs on the blocking pool.
//
// Answers:
//  - unknown name: dispatch returns false and sends nothing; the shell answers
//    "Command {name} not found" (command_not_found).
//  - a bad or missing argument: the ArgError text; the body does not run.
//  - a body that throws CommandError: its value.
//  - any other exception escaping a body: the command's worker-failure answer,
//    by default "Task failed: {what}".
//
// Adding a command is one line next to its body, in the module's register
// function:
//
//   table.add("read_pdf_file", RunMode::AtOnce, [](Args& a) {
//       return [path = a.text("path")] { return Reply::byte_array(read_pdf_file(path)); };
//   });
//
// The function given to add reads the arguments and returns the body.
//
// Thread-safe once built: the table is read-only after start-up.
#pragma once

#include "app/args.hpp"
#include "app/context.hpp"
#include "app/reply.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vellumo::app {

enum class RunMode { AtOnce, Task, Pool };

using Body = std::function<Reply()>;
using Reader = std::function<Body(Args&)>;
// The answer of a pool command whose blocking worker failed, given the failure's text.
using WorkerFailure = std::function<Reply(const std::string& failure)>;
using ReplySink = std::function<void(Reply)>;

// The default worker-failure answer: "Task failed: {failure}".
Reply task_failed(const std::string& failure);
// A worker-failure answer that is a fixed success value (the availability probes).
WorkerFailure answer_on_failure(Json value);

// "Command {name} not found".
std::string command_not_found(std::string_view name);

struct Command {
    std::string name;
    RunMode mode;
    Reader read;
    WorkerFailure on_failure;
};

class CommandTable {
public:
    void add(std::string name, RunMode mode, Reader read, WorkerFailure on_failure = task_failed);
    // Exact, case-sensitive match.
    const Command* find(std::string_view name) const;
    std::size_t size() const { return commands_.size(); }
    const std::map<std::string, Command, std::less<>>& all() const { return commands_; }

private:
    std::map<std::string, Command, std::less<>> commands_;
};

// The program's whole command table, built on first use.
const CommandTable& command_table();

struct Request {
    std::string name;
    Payload payload;
};

// Returns false, sending nothing, when the name is not a command.
bool dispatch_command(const CommandTable& table, Request request, CallContext& context, ReplySink reply);

}  // namespace vellumo::app
