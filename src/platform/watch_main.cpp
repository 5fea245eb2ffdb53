// vellumo-watch: the supervisor of one outside program (platform/supervisor.hpp),
// a small executable so that the window's large process starts it with
// posix_spawn instead of copying itself.
//
//     vellumo-watch PARENT MEMORY_LIMIT PATH ARGV0 [ARG…]
//
// The program's streams at 0, 1 and 2 and the start report at 3; the
// environment is the program's. Started by platform::run_program only.
#include "platform/supervisor.hpp"

#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 5) return 127;
    char* end = nullptr;
    errno = 0;
    const long long parent = std::strtoll(argv[1], &end, 10);
    if (errno || *end || parent <= 0) return 127;
    const unsigned long long limit = std::strtoull(argv[2], &end, 10);
    if (errno || *end) return 127;
    static const int fds[4] = {0, 1, 2, vellumo::platform::kSupervisorReportFd};
    vellumo::platform::supervise(static_cast<pid_t>(parent), fds, argv[3], argv + 4, environ,
                                 static_cast<std::uint64_t>(limit));
}
