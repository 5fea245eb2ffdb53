#include "platform/process.hpp"

#include "platform/files.hpp"
#include "platform/supervisor.hpp"
#include "platform/text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace vellumo::platform {

namespace {

using platform::Fd;
using Clock = std::chrono::steady_clock;

[[noreturn]] void throw_errno(int e) {
    throw std::system_error(e, std::generic_category());
}

void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is available; false at end of file.
bool drain(int fd, std::string& into) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        throw_errno(errno);
    }
}

int wait_status(pid_t pid, bool block) {
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (r == pid) return status;
        if (r == 0) return -1;
        if (errno == EINTR) continue;
        throw_errno(errno);
    }
}

// The register of running programs and of work being cancelled.
struct Register {
    std::mutex mutex;
    std::map<pid_t, std::string> running;  // supervisor -> its work ("" for none)
    std::map<std::string, bool> scopes;    // live work -> cancelled
    std::deque<std::string> early;         // cancelled before their work began
};

Register& the_register() {
    static Register* r = new Register;  // never destroyed: used until _Exit
    return *r;
}

thread_local std::string current_work;

constexpr std::size_t kEarlyCancels = 64;

// How long a supervisor told to stop may take to end what is below it.
constexpr std::chrono::seconds kSupervisorGrace{10};

// The path execve gets: `program` itself when it holds a "/", else the first
// executable regular file of that name on PATH. Empty when there is none; `e`
// then tells why.
std::string resolve_program(const std::string& program, int& e) {
    e = ENOENT;
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t b = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', b);
        std::string dir(dirs.substr(b, colon == std::string_view::npos ? std::string_view::npos : colon - b));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            e = EACCES;
        }
        if (colon == std::string_view::npos) break;
        b = colon + 1;
    }
    return {};
}

// Whether the leader has ended; it stays a zombie (its pid not reused) until reaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
        if (errno != EINTR) return true;
    }
}

// The supervisor's own executable (find_own_program). Empty when there is
// none: the supervisor is then a forked copy of this process.
const std::string& supervisor_program() {
#ifdef VELLUMO_WATCH_BUILD_PATH
    static const std::string found = find_own_program(SUPERVISOR_NAME, VELLUMO_WATCH_BUILD_PATH);
#else
    static const std::string found = find_own_program(SUPERVISOR_NAME, nullptr);
#endif
    return found;
}

// Starts the supervisor's executable with posix_spawn (no copy of this large
// process is made): `fds` become its 0 to 3, nothing else of this process's
// descriptors is left open in it, its signals default, those it waits for
// blocked, in a process group of its own. Answers its pid, or -1 with `e`
// set when it could not be started.
pid_t spawn_supervisor(const std::string& watch, pid_t parent, const int (&fds)[4], const std::string& path,
                       char* const* argv, char* const* env, std::uint64_t memory_limit, int& e) {
    // Above 0 to 3 first, so that no move onto 0 to 3 overwrites another of them.
    Fd high[4];
    for (int i = 0; i < 4; ++i) {
        high[i] = Fd(::fcntl(fds[i], F_DUPFD_CLOEXEC, 10));
        if (!high[i]) {
            e = errno;
            return -1;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    for (int i = 0; i < 4; ++i) ::posix_spawn_file_actions_adddup2(&actions, high[i].get(), i);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kSupervisorReportFd + 1);
    sigset_t all, waited;
    sigfillset(&all);
    sigemptyset(&waited);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&waited, s);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &waited);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const std::string parent_text = std::to_string(parent), limit_text = std::to_string(memory_limit);
    std::vector<char*> args{const_cast<char*>(SUPERVISOR_NAME), const_cast<char*>(parent_text.c_str()),
                            const_cast<char*>(limit_text.c_str()), const_cast<char*>(path.c_str())};
    for (char* const* a = argv; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    pid_t pid = -1;
    e = ::posix_spawn(&pid, watch.c_str(), &actions, &attributes, args.data(), env);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return e == 0 ? pid : -1;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    int out_pipe[2], err_pipe[2], in_pair[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw_errno(errno);
    Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw_errno(errno);
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
    // The input travels over a socket so that a program that ends without
    // reading it cannot raise SIGPIPE in this process (send with MSG_NOSIGNAL).
    Fd in_write, in_read;
    if (options.feed_input) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) throw_errno(errno);
        in_write = Fd(in_pair[0]);
        in_read = Fd(in_pair[1]);
    }

    Register& reg = the_register();
    auto cancelled = [&] {
        if (current_work.empty()) return false;
        std::lock_guard lock(reg.mutex);
        auto it = reg.scopes.find(current_work);
        return it != reg.scopes.end() && it->second;
    };
    if (cancelled()) throw Cancelled();

    int start_error = 0;
    const std::string path = resolve_program(program, start_error);
    if (path.empty()) throw StartError(std::generic_category().message(start_error));

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The inherited environment, with the run's own variables in place of any of the same name.
    std::vector<std::string> own;
    std::vector<char*> envp;
    if (!options.environment.empty()) {
        for (const auto& [name, value] : options.environment) own.push_back(name + "=" + value);
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            bool replaced = false;
            for (const auto& [name, value] : options.environment)
                replaced = replaced || (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
                                        entry[name.size()] == '=');
            if (!replaced) envp.push_back(*e);
        }
        for (auto& o : own) envp.push_back(o.data());
        envp.push_back(nullptr);
    }
    char** const env = envp.empty() ? environ : envp.data();

    // The child tells why execve failed over this pipe; it closes unread when execve succeeds.
    int report_pipe[2];
    if (::pipe2(report_pipe, O_CLOEXEC) != 0) throw_errno(errno);
    Fd report_read(report_pipe[0]), report_write(report_pipe[1]);
    const int null_in = options.feed_input ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    Fd null_fd(null_in);
    if (!options.feed_input && !null_fd) throw_errno(errno);
    const int in_fd = options.feed_input ? in_read.get() : null_fd.get();
    const pid_t parent = ::getpid();

    const int fds[4] = {in_fd, out_write.get(), err_write.get(), report_write.get()};

    pid_t pid = -1;
    if (const std::string& watch = supervisor_program(); !watch.empty()) {
        int e = 0;
        pid = spawn_supervisor(watch, parent, fds, path, argv.data(), env, options.memory_limit, e);
        if (pid < 0 && e != ENOENT && e != EACCES) throw_errno(e);
    }
    if (pid < 0) {
        pid = ::fork();
        if (pid < 0) throw_errno(errno);
        if (pid == 0) supervise(parent, fds, path.c_str(), argv.data(), env, options.memory_limit);
    }
    // Also here, so the group exists before any kill below is sent to it.
    ::setpgid(pid, pid);
    out_write.reset();
    err_write.reset();
    in_read.reset();
    null_fd.reset();
    report_write.reset();

    // Noted before anything else can fail, so a cancel or the end of the
    // program finds it; a cancel that came first kills it at once.
    {
        std::lock_guard lock(reg.mutex);
        reg.running.emplace(pid, current_work);
    }
    // Dropped from the register (under its lock, so no kill can reach a
    // reused pid) before the leader is reaped.
    auto forget = [&] {
        std::lock_guard lock(reg.mutex);
        reg.running.erase(pid);
    };
    // A cancel between the check above and the register.
    if (cancelled()) ::kill(pid, SIGTERM);
    // Readable once the supervisor has ended, so that its end wakes the waits
    // below at once instead of being looked for between short sleeps (none on
    // a kernel without pidfd_open: the sleeps remain).
    Fd ended_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    {
        int e = 0;
        ssize_t n;
        do n = ::read(report_read.get(), &e, sizeof e);
        while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(sizeof e)) {
            forget();
            wait_status(pid, true);
            throw StartError(std::generic_category().message(e));
        }
    }

    ProgramRun run;
    const auto deadline = Clock::now() + options.timeout;
    std::size_t sent = 0;
    if (options.feed_input && options.input.empty()) in_write.reset();
    set_nonblocking(out_read.get());
    set_nonblocking(err_read.get());
    if (in_write) set_nonblocking(in_write.get());

    // Has the supervisor end everything below it (it does so by itself when
    // the program has ended), then reaps it; answers its wait status. A
    // supervisor that does not end in time is killed.
    auto finish = [&] {
        ::kill(pid, SIGTERM);
        const auto limit = Clock::now() + kSupervisorGrace;
        while (!has_ended(pid) && Clock::now() < limit) {
            if (ended_fd) {
                pollfd end{ended_fd.get(), POLLIN, 0};
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
                ::poll(&end, 1, static_cast<int>(std::clamp<long long>(left, 1, 1000)));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ::kill(pid, SIGKILL);
        forget();
        return wait_status(pid, true);
    };

    // Collect output until the leader ends (what it left in the background may
    // hold the streams open), the time runs out or the work is cancelled.
    bool ended = false, stopped = false;
    while (!ended && !run.timed_out && !stopped) {
        pollfd fds[4];
        nfds_t n = 0;
        if (out_read) fds[n++] = {out_read.get(), POLLIN, 0};
        if (err_read) fds[n++] = {err_read.get(), POLLIN, 0};
        if (in_write) fds[n++] = {in_write.get(), POLLOUT, 0};
        const nfds_t streams = n;
        if (ended_fd) fds[n++] = {ended_fd.get(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            run.timed_out = true;
            break;
        }
        // Short waits: the leader's end and a cancel are looked for between them.
        const int wait_ms = static_cast<int>(std::min<long long>(left, n ? 100 : 20));
        const int ready = ::poll(fds, n, wait_ms);
        if (ready < 0 && errno != EINTR) {
            const int e = errno;
            finish();
            throw_errno(e);
        }
        for (nfds_t i = 0; ready > 0 && i < streams; ++i) {
            if (!fds[i].revents) continue;
            if (out_read && fds[i].fd == out_read.get()) {
                if (!drain(out_read.get(), run.out)) out_read.reset();
            } else if (err_read && fds[i].fd == err_read.get()) {
                if (!drain(err_read.get(), run.err)) err_read.reset();
            } else if (in_write && fds[i].fd == in_write.get()) {
                const ssize_t w = ::send(in_write.get(), options.input.data() + sent, options.input.size() - sent,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (w > 0) sent += static_cast<std::size_t>(w);
                // A program that stopped reading simply does not get the rest.
                if (w < 0 && errno != EAGAIN && errno != EINTR) in_write.reset();
                if (sent == options.input.size()) in_write.reset();
            }
        }
        stopped = cancelled();
        ended = has_ended(pid);
    }
    in_write.reset();

    const int status = finish();
    // What the leader wrote before it ended is still in the pipes.
    if (out_read) drain(out_read.get(), run.out);
    if (err_read) drain(err_read.get(), run.err);
    if (stopped || cancelled()) throw Cancelled();
    if (run.timed_out) {
        run.exit_status = -1;
        run.signal = SIGKILL;
        return run;
    }
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

Cancelled::Cancelled() : std::runtime_error("The operation was cancelled") {}

WorkScope::WorkScope(std::string id) : id_(std::move(id)) {
    if (id_.empty()) return;
    Register& reg = the_register();
    std::lock_guard lock(reg.mutex);
    bool early = false;
    for (auto it = reg.early.begin(); it != reg.early.end(); ++it)
        if (*it == id_) {
            reg.early.erase(it);
            early = true;
            break;
        }
    reg.scopes[id_] = early;
    current_work = id_;
}

WorkScope::~WorkScope() {
    if (id_.empty()) return;
    Register& reg = the_register();
    std::lock_guard lock(reg.mutex);
    reg.scopes.erase(id_);
    current_work.clear();
}

bool is_work_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
    return true;
}

bool cancel_work(const std::string& id) {
    if (id.empty()) return false;
    Register& reg = the_register();
    std::lock_guard lock(reg.mutex);
    auto scope = reg.scopes.find(id);
    if (scope == reg.scopes.end()) {
        reg.early.push_back(id);
        if (reg.early.size() > kEarlyCancels) reg.early.pop_front();
        return false;
    }
    scope->second = true;
    bool any = false;
    for (const auto& [group, work] : reg.running)
        if (work == id) {
            ::kill(group, SIGTERM);
            any = true;
        }
    return any;
}

void kill_running_programs() {
    Register& reg = the_register();
    std::lock_guard lock(reg.mutex);
    for (const auto& [supervisor, work] : reg.running) ::kill(supervisor, SIGTERM);
}

std::string output_text(const std::string& bytes) {
    return platform::lossy_utf8(bytes);
}

std::string trimmed_output(const std::string& bytes) {
    return std::string(trim_space(output_text(bytes)));
}

ProgramResult run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    ProgramResult result;
    if (argv.empty()) {
        result.start_error = "no program to run";
        return result;
    }
    RunOptions options;
    options.timeout = limit;
    try {
        ProgramRun run = run_program(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()), options);
        result.started = true;
        result.timed_out = run.timed_out;
        result.exit_code = run.exit_status;
        result.out = std::move(run.out);
        result.err = std::move(run.err);
    } catch (const StartError& e) {
        result.start_error = e.what();
    } catch (const std::exception& e) {
        result.started = true;
        result.err = e.what();
    }
    return result;
}

std::string find_own_program(const char* name, const char* build_path) {
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(self.parent_path() / name);
        candidates.push_back(self.parent_path().parent_path() / "libexec" / "vellumo" / name);
    }
    if (build_path) candidates.emplace_back(build_path);
    for (const auto& c : candidates) {
        struct stat st {};
        if (::stat(c.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if ((st.st_uid != 0 && st.st_uid != ::getuid()) || (st.st_mode & (S_IWGRP | S_IWOTH))) continue;
        if (::access(c.c_str(), X_OK) == 0) return c.string();
    }
    return std::string();
}

}  // namespace vellumo::platform
