/*
 * Tests how steps are formatted, buffered and logged, and how the switch, the log path and the
 * problem report are worked out. The tests set the environment through Env before they make a
 * Trail or call the functions under test, and Env puts the old values back when its scope ends.
 * FakeClock supplies the time where exact times are compared. Where the content of the log is
 * read, the Trail has been destroyed first, and the file lies in a TempDir named by XDG_DATA_HOME.
 */
#include "diagnostics/diagnostics.hpp"

#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace vellumo;
using namespace vellumo::testing;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullptr, removes) an environment variable for one test.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because the pointer from getenv may go stale once
        // the variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An old_ without a value means the variable was unset before, so it is removed again rather
    // than left empty.
    ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A clock the test moves by hand.
struct FakeClock {
    // Shared, so that the functions made by clock() see later changes of the time, even through
    // copies held by a Trail.
    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1'700'000'000'000);
    diagnostics::Trail::Clock clock() const {
        return [n = now] { return *n; };
    }
};

}  // namespace

TEST(Diagnostics, StepLines) {
    struct Case {
        std::uint64_t ms;
        const char* stage;
        const char* detail;
        // The number is right-aligned in eight columns: 5 gets seven spaces before it, while the
        // nine digits of 123456789 make the line wider instead of being cut.
        const char* line;
    } cases[] = {
        {5, "startup", "", "       5ms  startup"},
        {0, "startup", "window about to be created", "       0ms  startup: window about to be created"},
        {123456789, "compress", "done", "123456789ms  compress: done"},
        {12, "open", "a.pdf\n       0ms  forged: line", "      12ms  open: a.pdf\\n       0ms  forged: line"},
        {1, "st\rage\t", "c:\\x \x1b[31m\x7f", "       1ms  st\\rage\\t: c:\\\\x \\x1b[31m\\x7f"},
        {1, "s",
         "a\xE2\x80\xA8"
         "b\xC2\x85"
         "c\xff",
         "       1ms  s: a\\u{2028}b\\u{85}c\xEF\xBF\xBD"},
    };
    // A line break in the input becomes a backslash and an n, so a detail cannot begin a line that
    // looks like another step. Backslashes are doubled, which keeps an escaped break apart from a
    // typed one. The byte 0xff is not UTF-8 and comes out as the replacement character, EF BF BD.
    for (const auto& c : cases) EXPECT_EQ(diagnostics::format_step(c.ms, c.stage, c.detail), c.line) << c.line;
}

TEST(Diagnostics, TheSwitchTakesExactlyOneOfThreeWords) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true},   {"yes", true}, {"true", true}, {"TRUE", false},  {"Yes", false},
                 {" 1", false}, {"on", false}, {"", false},    {nullptr, false}, {"\xff", false}};
    for (const auto& c : cases) {
        Env e("VELLUMO_DIAGNOSTICS", c.value);
        EXPECT_EQ(diagnostics::diagnostics_enabled(), c.on) << (c.value ? c.value : "(unset)");
    }
}

TEST(Diagnostics, LogPathRule) {
    {
        Env d("XDG_DATA_HOME", "/data"), h("HOME", "/home/u");
        EXPECT_EQ(diagnostics::diagnostics_log_path(), "/data/vellumo/diagnostics.log");
    }
    {
        Env d("XDG_DATA_HOME", ""), h("HOME", "/home/u");
        EXPECT_EQ(diagnostics::diagnostics_log_path(), "vellumo/diagnostics.log");
    }
    {
        Env d("XDG_DATA_HOME", nullptr), h("HOME", "/home/u");
        EXPECT_EQ(diagnostics::diagnostics_log_path(), "/home/u/.local/share/vellumo/diagnostics.log");
    }
    {
        // Never the shared temporary folder: the user's own home folder.
        Env d("XDG_DATA_HOME", nullptr), h("HOME", nullptr), t("TMPDIR", nullptr);
        // The expected folder comes from the account entry of the effective user, so the test does
        // not depend on who runs it.
        EXPECT_EQ(diagnostics::diagnostics_log_path(),
                  std::filesystem::path(::getpwuid(::geteuid())->pw_dir) / ".local/share/vellumo/diagnostics.log");
    }
}

TEST(Diagnostics, TheBufferKeepsTheLast300StepsOfTheRun) {
    FakeClock clock;
    diagnostics::Trail trail(clock.clock());
    // The comparison starts at the first blank line, since the summary before it differs between
    // machines.
    EXPECT_EQ(trail.problem_report("2.5.0").substr(trail.problem_report("2.5.0").find("\n\n")),
              "\n\n== The last 0 steps ==\n");
    // One step more than the buffer holds. Step i is added (i - 1) * 1000 ms after the start, so
    // step 1 falls out, step 2 stands at 1000 and step 301 at 300000.
    for (int i = 1; i <= 301; ++i) {
        trail.append("step", std::to_string(i));
        *clock.now += 1000;
    }
    const auto steps = trail.steps();
    ASSERT_EQ(steps.size(), 300u);
    EXPECT_EQ(steps.front(), "    1000ms  step: 2");
    EXPECT_EQ(steps.back(), "  300000ms  step: 301");
    const std::string report = trail.problem_report("2.5.0");
    EXPECT_EQ(report.rfind("== This computer ==\nVellumo: 2.5.0\nplatform: linux\nflatpak: ", 0), 0u) << report;
    EXPECT_NE(report.find("\n\n== The last 300 steps ==\n    1000ms  step: 2\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("  300000ms  step: 301\n"));

    *clock.now -= 10'000'000;  // a clock set back counts as no time at all
    // The clock stood 301000 ms after the start and now stands 9699000 ms before it; a plain
    // unsigned subtraction would wrap to a huge number.
    trail.append("late", "");
    EXPECT_EQ(trail.steps().back(), "       0ms  late");
}

TEST(Diagnostics, TheSummaryNamesLinuxAndTheDesktopVariables) {
    Env a("XDG_SESSION_TYPE", "x11"), b("XDG_CURRENT_DESKTOP", nullptr), c("GDK_BACKEND", "x11"),
        d("WAYLAND_DISPLAY", "\xff"), e("WEBKIT_DISABLE_COMPOSITING_MODE", nullptr), f("LIBGL_ALWAYS_SOFTWARE", "1");
    const auto s = diagnostics::environment_summary("2.5.0");
    // The order counts in this comparison. Unset variables are missing from the list, and so is
    // WAYLAND_DISPLAY, whose value is not UTF-8.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Vellumo", "2.5.0"},        {"platform", "linux"},  {"flatpak", fs::exists("/.flatpak-info") ? "yes" : "no"},
        {"XDG_SESSION_TYPE", "x11"}, {"GDK_BACKEND", "x11"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    EXPECT_EQ(s, want);
}

TEST(Diagnostics, EachRunStartsAFreshLogAndKeepsThePreviousOne) {
    TempDir dir;
    Env data("XDG_DATA_HOME", dir.path().c_str()), on("VELLUMO_DIAGNOSTICS", "yes");
    const fs::path log = dir / "vellumo" / "diagnostics.log";
    {
        diagnostics::Trail first;
        first.append("startup", "first run");
        first.append("note", "evil\n       0ms  forged: step");
    }
    const std::string first_log = read_file(log);
    // Two steps make two line breaks; a raw break in the second detail would make a third.
    EXPECT_EQ(std::count(first_log.begin(), first_log.end(), '\n'), 2) << first_log;
    EXPECT_NE(first_log.find("note: evil\\n       0ms  forged: step\n"), std::string::npos) << first_log;
    struct stat st {};
    ::stat(log.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        diagnostics::Trail second;
        second.append("startup", "second run");
    }
    const std::string second_log = read_file(log);
    EXPECT_EQ(second_log.find("first run"), std::string::npos);
    EXPECT_NE(second_log.find("startup: second run\n"), std::string::npos);
    EXPECT_EQ(read_file(log.string() + ".1"), first_log) << "the previous run's log is kept";
}

// The log goes only to a private folder of ours: a folder that is a link, or
// another user's, gets no log (and the program goes on).
TEST(Diagnostics, NoLogInAFolderThatIsNotOurs) {
    TempDir dir;
    Env data("XDG_DATA_HOME", dir.path().c_str()), on("VELLUMO_DIAGNOSTICS", "yes");
    fs::create_directories(dir / "elsewhere");
    // The link leads to a folder the same user has just made, so it is the link itself that is
    // refused.
    fs::create_symlink(dir / "elsewhere", dir / "vellumo");
    {
        diagnostics::Trail trail;
        trail.append("startup", "secret.pdf");
        EXPECT_EQ(trail.steps().size(), 1u);
    }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    fs::remove(dir / "vellumo");
    fs::create_directories(dir / "vellumo");
    ASSERT_EQ(::chown((dir / "vellumo").c_str(), 65534, 65534), 0);
    {
        diagnostics::Trail trail;
        trail.append("startup", "secret.pdf");
    }
    EXPECT_TRUE(fs::is_empty(dir / "vellumo"));
}

TEST(Diagnostics, WithTheSwitchOffNoLogIsWritten) {
    TempDir dir;
    Env data("XDG_DATA_HOME", dir.path().c_str()), off("VELLUMO_DIAGNOSTICS", "no");
    diagnostics::Trail trail;
    trail.append("startup", "");
    EXPECT_FALSE(fs::exists(dir / "vellumo"));
    EXPECT_EQ(trail.steps().size(), 1u);
}

TEST(Diagnostics, Commands) {
    TempDir dir;
    Env data("XDG_DATA_HOME", dir.path().c_str()), off("VELLUMO_DIAGNOSTICS", nullptr);
    app::NoWindowHost host;
    CommandHarness h(host);
    diagnostics::register_diagnostics_commands(h.table);
    EXPECT_EQ(h.call("diagnostics_path").value,
              (app::Json::array({(dir / "vellumo" / "diagnostics.log").string(), false})));
    EXPECT_EQ(h.call("note_diagnostic", {{"stage", "viewer"}, {"detail", "page 3"}}).value, nullptr);
    EXPECT_EQ(
        h.call("note_diagnostic", {{"stage", "viewer"}}).value,
        "invalid args `detail` for command `note_diagnostic`: command note_diagnostic missing required key detail");
    const std::string report = h.call("problem_report").value;
    EXPECT_NE(report.find("ms  viewer: page 3\n"), std::string::npos) << report;
    // The count is 1 because the call without a detail was refused and left no step.
    EXPECT_NE(report.find("== The last 1 steps =="), std::string::npos) << report;
}
