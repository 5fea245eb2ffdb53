// Running an outside program and collecting what it prints.
//
// Any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vellumo::platform {

struct ProgramResult {
    bool started = false;     // false: the program could not be started (not found, say)
    bool timed_out = false;   // it outlived the limit and was killed
    int exit_code = -1;       // its exit code; -1 when it did not exit normally
    std::string out;          // standard output
    std::string err;          // standard error
    std::string start_error;  // the system's description when it did not start
};

// Runs `argv` (argv[0] found through PATH the way a shell finds programs, the
// arguments as separate words, no shell), with standard input closed, and waits
// for it to end, at most `limit`. A program still running then is killed, with
// every process it started in its own process group.
ProgramResult run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace vellumo::platform
