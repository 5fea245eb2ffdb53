// Running an external program: no shell, the arguments passed as they are, the
// output captured, a time-out past which the program and everything it
// started is killed.
//
// Each program runs under a small supervisor, the executable vellumo-watch
// started with posix_spawn (where it is missing, a forked copy of this process
// that makes no other call than the system's): the program is its child, in a
// process group of its own, and the supervisor is its subreaper, so whatever
// the program starts (LibreOffice's real process, a daemon in a session of
// its own) stays below it. The supervisor kills everything below it (SIGKILL)
// when the program ends (so that nothing it left in the background runs on),
// when it outlives its time-out, when its work is cancelled (cancel_work),
// when this program ends normally (kill_running_programs), and when the
// thread that started it ends, this process included, even by kill -9 (its
// parent-death signal). It holds none of this process's descriptors. The
// program runs with umask 077: what it writes is this user's alone.
//
// Any thread. The register of running programs and of work being cancelled
// has one mutex, held only to add, find or drop an entry and to send the kill.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::platform {

// The program could not be started (not found, not executable). what() is the
// system's text, e.g. "No such file or directory".
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunOptions {
    // Written to the program's standard input, which is then closed. When
    // `feed_input` is false the program reads end of file at once (/dev/null).
    bool feed_input = false;
    std::string input;
    // The program and what it started are killed once this has passed.
    std::chrono::milliseconds timeout{std::chrono::minutes(10)};
    // Variables set for the program, on top of (or in place of) the inherited ones.
    std::vector<std::pair<std::string, std::string>> environment;
    // The most address space the program may map (RLIMIT_AS), in bytes; 0 for
    // no limit. Past it the program's allocations fail: it ends with an error
    // of its own or by a signal (see ProgramRun::signal). A program with a
    // limit leaves no core file.
    std::uint64_t memory_limit = 0;
};

struct ProgramRun {
    // The exit status when the program exited; -1 when it was ended by a signal
    // (also when it was killed for its time-out).
    int exit_status = -1;
    bool timed_out = false;
    // The signal that ended the program (0 when it exited); SIGKILL when it was
    // killed for its time-out.
    int signal = 0;
    std::string out;  // standard output, as bytes
    std::string err;  // standard error, as bytes
};

// The work a program was started for was cancelled. what() is
// "The operation was cancelled".
class Cancelled : public std::runtime_error {
public:
    Cancelled();
};

// The process name (as ps and /proc/PID/comm show it) of the small process that
// watches each program started here, and the name of its executable.
inline constexpr const char* SUPERVISOR_NAME = "vellumo-watch";

// One of this program's own helper executables (`name`): beside this program
// (the build folder, or libexec/vellumo for a helper started from there), in
// ../libexec/vellumo from it (an installation), or at `build_path` (where the
// build put it, for the tests; may be null). Only a regular executable file of
// this user or of root that no one else may write. Empty when there is none.
std::string find_own_program(const char* name, const char* build_path);

// Starts `program` with `args` (a bare name is looked up on PATH, a name with a
// "/" is used as it is), waits for it and collects its output. The program runs
// in a process group of its own with default signal handling, the current
// thread's work (WorkScope) noted beside it.
// Throws StartError when it cannot be started, Cancelled when its work was
// cancelled before or while it ran (the group killed), std::system_error when
// waiting or collecting fails.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = {});

// Names the work of the current thread while it lives: the programs this thread
// starts belong to `id` (the page's name for one request), so cancel_work(id)
// ends them. Scopes do not nest; an empty id names no work.
class WorkScope {
public:
    explicit WorkScope(std::string id);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    std::string id_;
};

// Whether `id` is a work name the page may send: 1 to 64 characters of
// A-Z, a-z, 0-9, "-" and "_".
bool is_work_id(std::string_view id);

// Kills the programs running for `id` (and what they started) and makes every
// later start for it throw Cancelled. A cancel that arrives before the work
// has begun is kept (the latest 64 such names), so the work is cancelled as
// it begins. Answers whether a program of the work was running.
bool cancel_work(const std::string& id);

// Kills every program still running and what it started (at the end of the
// program: a body still waiting for one then sees it killed).
void kill_running_programs();

// Captured output as text: invalid UTF-8 replaced by U+FFFD.
std::string output_text(const std::string& bytes);
// The same, with white space removed at both ends.
std::string trimmed_output(const std::string& bytes);

// The outcome of run_program(argv, limit), for callers that treat "could not
// start" as one more outcome instead of an exception.
struct ProgramResult {
    bool started = false;     // false: the program could not be started (not found, say)
    bool timed_out = false;   // it outlived the limit and was killed
    int exit_code = -1;       // its exit code; -1 when it did not exit normally
    std::string out;          // standard output
    std::string err;          // standard error
    std::string start_error;  // the system's description when it did not start
};

// Runs argv[0] (looked up on PATH) with the other words as its arguments,
// standard input at end of file, at most `limit`.
ProgramResult run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace vellumo::platform
