// Running an external program: no shell, the arguments passed as they are, the
// output captured, a time-out past which the program (and its process group) is
// killed.
//
// Any thread; nothing is shared between runs.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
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
    // The program is killed (SIGKILL to its process group) once this has passed.
    std::chrono::milliseconds timeout{std::chrono::minutes(10)};
    // Variables set for the program, on top of (or in place of) the inherited ones.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProgramRun {
    // The exit status when the program exited; -1 when it was ended by a signal
    // (also when it was killed for its time-out).
    int exit_status = -1;
    bool timed_out = false;
    std::string out;  // standard output, as bytes
    std::string err;  // standard error, as bytes
};

// Starts `program` with `args` (a bare name is looked up on PATH, a name with a
// "/" is used as it is), waits for it and collects its output. The program runs
// in a process group of its own with default signal handling.
// Throws StartError when it cannot be started, std::system_error when waiting or
// collecting fails.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = {});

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
