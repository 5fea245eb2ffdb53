#include "platform/supervisor.hpp"

#include "platform/process.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vellumo::platform {

namespace {

constexpr int kReportFd = kSupervisorReportFd;

void reset_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
}

[[noreturn]] void report_and_exit(int e) {
    (void)!::write(kReportFd, &e, sizeof e);
    ::_exit(127);
}

// Puts the program's standard streams at 0, 1 and 2 and the start report at
// kReportFd (closed by a successful execve), and closes every other
// descriptor this process had: a socket or lock of the program held open by
// a converter that runs for minutes would keep its peer waiting.
void arrange_descriptors(const int (&fds)[4]) {
    int moved[4];
    for (int i = 0; i < 4; ++i) {
        moved[i] = ::fcntl(fds[i], F_DUPFD, 10);
        if (moved[i] < 0) ::_exit(127);
    }
    for (int i = 0; i < 4; ++i)
        if (::dup2(moved[i], i) < 0) ::_exit(127);
    ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
    if (::close_range(kReportFd + 1, ~0U, 0) != 0)
        for (int fd = kReportFd + 1; fd < 65536; ++fd) ::close(fd);
}

// The process ids in /proc/{self}/task/{self}/children, at most `room` of
// them; -1 when the list cannot be read.
int read_children(pid_t self, pid_t* into, int room) {
    char path[64] = "/proc/";
    char digits[16];
    auto append = [&](const char* text) {
        std::size_t n = std::strlen(path);
        for (; *text && n + 1 < sizeof path; ++text) path[n++] = *text;
        path[n] = 0;
    };
    auto number = [&](pid_t v) {
        int n = 0;
        char rev[16];
        do rev[n++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) > 0);
        for (int i = 0; i < n; ++i) digits[i] = rev[n - 1 - i];
        digits[n] = 0;
        return digits;
    };
    append(number(self));
    append("/task/");
    append(number(self));
    append("/children");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[4096];
    int count = 0;
    pid_t value = 0;
    bool in_number = false;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                value = value * 10 + (buf[i] - '0');
                in_number = true;
            } else if (in_number) {
                if (count < room) into[count++] = value;
                value = 0;
                in_number = false;
            }
        }
    }
    if (in_number && count < room) into[count++] = value;
    ::close(fd);
    return count;
}

// Kills the worker's group and then every process left below the supervisor
// (orphans come to it, being a subreaper), until none is left. Notes the
// worker's wait status when it is reaped here.
void end_every_descendant(pid_t worker, bool& worker_done, int& worker_status) {
    const pid_t self = ::getpid();
    ::kill(-worker, SIGKILL);
    for (;;) {
        pid_t children[256];
        const int n = read_children(self, children, 256);
        for (int i = 0; i < n; ++i) {
            ::kill(-children[i], SIGKILL);  // its group, when it leads one
            ::kill(children[i], SIGKILL);
        }
        int status = 0;
        const pid_t r = ::waitpid(-1, &status, 0);
        if (r == worker && !worker_done) {
            worker_done = true;
            worker_status = status;
        }
        if (r < 0 && errno == ECHILD) return;
    }
}

}  // namespace

// The program runs as the supervisor's child (the worker) and the supervisor
// stays as its subreaper, so that whatever the program starts, even in a
// session of its own, comes back to it when its parent ends.
[[noreturn]] void supervise(pid_t parent, const int (&fds)[4], const char* path, char* const* argv, char* const* env,
                            std::uint64_t memory_limit) {
    ::setpgid(0, 0);
    reset_signals();
    sigset_t waited;
    sigemptyset(&waited);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&waited, s);
    ::sigprocmask(SIG_SETMASK, &waited, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The thread that started it has already gone: the signal would never come.
    if (::getppid() != parent) ::_exit(127);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Named apart from the program it was forked from, for ps and for whoever
    // counts the program's own instances.
    ::prctl(PR_SET_NAME, SUPERVISOR_NAME);
    arrange_descriptors(fds);

    const pid_t self = ::getpid();
    const pid_t worker = ::fork();
    if (worker < 0) report_and_exit(errno);
    if (worker == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self) ::_exit(127);
        if (memory_limit) {
            const rlimit memory{memory_limit, memory_limit};
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_AS, &memory);
            ::setrlimit(RLIMIT_CORE, &no_core);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // What the program writes (page pictures, working copies of
        // documents) is for this user alone: files 0600, folders 0700.
        ::umask(077);
        ::execve(path, argv, env);
        report_and_exit(errno);
    }
    ::setpgid(worker, worker);
    // Only the worker holds the streams and the report from here on.
    for (int fd = 0; fd <= kReportFd; ++fd) ::close(fd);

    bool worker_done = false;
    int worker_status = 0;
    while (!worker_done) {
        siginfo_t info{};
        const int sig = ::sigwaitinfo(&waited, &info);
        if (sig < 0) continue;
        if (sig != SIGCHLD) break;
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(-1, &status, WNOHANG)) > 0)
            if (r == worker) {
                worker_done = true;
                worker_status = status;
            }
    }
    end_every_descendant(worker, worker_done, worker_status);

    if (worker_done && WIFEXITED(worker_status)) ::_exit(WEXITSTATUS(worker_status));
    const int sig = worker_done && WIFSIGNALED(worker_status) ? WTERMSIG(worker_status) : SIGKILL;
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(self, sig);
    ::_exit(128 + sig);
}

}  // namespace vellumo::platform
