// The supervisor of one outside program (process.hpp): it runs either in the
// small executable vellumo-watch, started with posix_spawn, or, where that
// executable is missing, in a forked copy of the process that runs programs.
// In the second case it runs in a copy of a threaded process, so it makes only
// async-signal-safe calls (no allocation, no locks, no stdio).
#pragma once

#include <sys/types.h>
#include <cstdint>

namespace vellumo::platform {

// The descriptor at which the start report travels: the errno of a failed
// execve, written by the supervisor; closed unread by a successful one.
inline constexpr int kSupervisorReportFd = 3;

// `fds` are the program's standard input, output, error and the start
// report. It asks for SIGTERM when the thread that started it ends (and ends
// at once when `parent` is no longer its parent), becomes a subreaper, closes
// every other descriptor, starts the program (`path`, `argv`, `env`) as its
// child in a process group of its own with SIGKILL as parent-death signal and
// `memory_limit` (0 for none), ends everything below it when the program
// ends, when told to (SIGTERM, SIGINT, SIGHUP, SIGQUIT) or when the thread
// that started it ends, and then ends as the program ended.
[[noreturn]] void supervise(pid_t parent, const int (&fds)[4], const char* path, char* const* argv, char* const* env,
                            std::uint64_t memory_limit);

}  // namespace vellumo::platform
