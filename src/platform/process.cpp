#include "platform/process.hpp"

#include "platform/files.hpp"
#include "platform/text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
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

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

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

    SpawnSetup setup;
    if (options.feed_input)
        posix_spawn_file_actions_adddup2(&setup.actions, in_read.get(), 0);
    else
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), 1);
    posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
    sigset_t none, all_default;
    sigemptyset(&none);
    sigemptyset(&all_default);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) sigaddset(&all_default, s);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all_default);
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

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

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(),
                                  envp.empty() ? environ : envp.data());
    if (rc != 0) throw StartError(std::generic_category().message(rc));
    out_write.reset();
    err_write.reset();
    in_read.reset();

    ProgramRun run;
    const auto deadline = Clock::now() + options.timeout;
    std::size_t sent = 0;
    if (options.feed_input && options.input.empty()) in_write.reset();
    set_nonblocking(out_read.get());
    set_nonblocking(err_read.get());
    if (in_write) set_nonblocking(in_write.get());

    auto kill_group = [&] {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        run.timed_out = true;
    };

    // Collect output until both streams end or the time runs out.
    while ((out_read || err_read) && !run.timed_out) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_read) fds[n++] = {out_read.get(), POLLIN, 0};
        if (err_read) fds[n++] = {err_read.get(), POLLIN, 0};
        if (in_write) fds[n++] = {in_write.get(), POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            kill_group();
            break;
        }
        const int ready = ::poll(fds, n, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            kill_group();
            wait_status(pid, true);
            throw_errno(e);
        }
        for (nfds_t i = 0; i < n; ++i) {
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
    }
    in_write.reset();

    // The streams have ended; the program may still be running.
    int status = -1;
    while (!run.timed_out) {
        status = wait_status(pid, false);
        if (status != -1) break;
        if (Clock::now() >= deadline) {
            kill_group();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.timed_out) {
        ::kill(-pid, SIGKILL);
        status = wait_status(pid, true);
        run.exit_status = -1;
        return run;
    }
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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

}  // namespace vellumo::platform
