/*
 * Checks that the application context is made, that this happens on a thread with enough stack,
 * and that start-up failures give exit code 101 with a message. The failing starts run in a forked
 * child, so their standard error and environment changes stay out of the test process.
 */
#include "app/run.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

using namespace vellumo;

namespace {

// Runs fn in a child process and answers its exit code and standard error.
std::pair<int, std::string> in_child(const std::function<int()>& fn) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        // _exit ends the child here, without running exit handlers or flushing output buffers
        // copied from the parent.
        _exit(fn());
    }
    // While the parent holds a write end open, read never reports the end of the data and the loop
    // below would hang.
    close(fds[1]);
    std::string err;
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = read(fds[0], buf.data(), buf.size())) > 0) err.append(buf.data(), static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child that fills the pipe would block for good if the parent
    // waited first.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

}  // namespace

TEST(Run, ContextFailureEndsWith101AndOneLine) {
    auto [code, err] = in_child([] {
        char prog[] = "vellumo";
        char* argv[] = {prog, nullptr};
        return app::run_with(1, argv, []() -> shell::AppConfig { throw std::runtime_error("bad version text"); });
    });
    EXPECT_EQ(code, 101);
    EXPECT_EQ(err, "vellumo: the generated application context failed during its creation: bad version text\n");
}

TEST(Run, ContextThreadHasAnEightMebibyteStack) {
    const auto config = app::run_on_context_thread([] {
        // A 6 MiB frame overflows a default 8 MiB-limited main-thread stack only on
        // some systems, but always fits the context thread's own 8 MiB.
        volatile char big[6 * 1024 * 1024];
        // Touches both ends of the volatile array. The sum, 1 + 2, comes back as "3" in the
        // config, which also shows that the callback's result leaves the thread.
        big[0] = 1;
        big[sizeof big - 1] = 2;
        shell::AppConfig c;
        c.content_security_policy = std::to_string(big[0] + big[sizeof big - 1]);
        return c;
    });
    EXPECT_EQ(config.content_security_policy, "3");
}

TEST(Run, EmbeddedInterfaceMakesAContext) {
    const auto config = app::generate_app_context();
    EXPECT_NE(config.assets.find("/index.html"), nullptr);
    EXPECT_NE(config.content_security_policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"), std::string::npos);
}

TEST(Run, NoDisplayIsABuildFailure) {
    auto [code, err] = in_child([] {
        // With WAYLAND_DISPLAY unset, a Wayland client still tries a default socket under
        // XDG_RUNTIME_DIR, so that is moved to a path of the child's own.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", ("/tmp/vellumo-run-test-" + std::to_string(getpid())).c_str(), 1);
        char prog[] = "vellumo";
        char* argv[] = {prog, nullptr};
        return app::run(1, argv);
    });
    EXPECT_EQ(code, 101);
    // rfind from position 0 tests for a prefix, so further lines may follow.
    EXPECT_EQ(err.rfind("vellumo: failed to build the application: cannot open the display\n", 0), 0u) << err;
}
