// The program from its entry to its end.
//
//   run: builds the configuration on a thread with an 8 MiB stack, builds the
//   application (a later launch hands over and ends with 0 here), runs the event
//   loop. Every failure before the loop runs writes one line to standard error
//   and ends the process with exit code 101.
//
//   setup_app: runs on the main thread once the window exists and before the
//   first IPC request is served: it notes the start in the diagnostics, opens
//   this run's crash-recovery session and queues the PDF files of the command
//   line.
//
//   on_exit: the loop has ended; the recovery heartbeat stops and this run's
//   recovery folder is removed.
#pragma once

#include "shell/config.hpp"

#include <functional>

namespace vellumo::app {

inline constexpr int kStartupFailure = 101;

// The application context: identity, window, policy and embedded assets.
shell::AppConfig generate_app_context();

// Runs the program; answers the process exit code.
int run(int argc, char** argv);

// The same with another context generator (tests make it fail).
int run_with(int argc, char** argv, const std::function<shell::AppConfig()>& generate);

// Runs `body` on a new thread with an 8 MiB stack and waits for it. Throws
// std::system_error when the thread cannot be created, and rethrows what the
// body threw.
shell::AppConfig run_on_context_thread(const std::function<shell::AppConfig()>& body);

}  // namespace vellumo::app
