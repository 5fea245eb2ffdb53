/*
 * Tests the detection of a dark desktop theme and of a Flatpak sandbox without touching the real
 * desktop. Desktop replaces PATH and HOME, and writes small shell scripts that answer in place of
 * gsettings and dbus-send. A test creates a Desktop, sets up its answers and only then calls the
 * probe, which sees nothing but those scripts, the environment and a settings.ini. Since the
 * environment belongs to the whole process, the destructor puts it back for the next test.
 */
#include "desktop/theme.hpp"

#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// What one stand-in program does for one argument line.
struct Act {
    std::string out;
    int exit = 0;
    // When set, the program sleeps and neither out nor exit is used.
    bool hang = false;
};

// A PATH holding only stand-ins for gsettings and dbus-send, and a HOME of its own.
class Desktop {
public:
    Desktop() {
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_directories(dir_ / "home");
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Only variables that were set are stored; one that is absent from saved_ was unset
        // before.
        for (const char* v : {"GTK_THEME", "HOME"})
            if (const char* old = std::getenv(v)) saved_[v] = old;
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        ::unsetenv("GTK_THEME");
    }
    ~Desktop() {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::unsetenv("GTK_THEME");
        // GTK_THEME is cleared first because a test may have set it; it comes back only if it had
        // a value before.
        for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
    }
    // `program` answers `act` when called with the arguments `args` (joined by spaces).
    void program(const std::string& program, const std::string& args, const Act& act) {
        // Answers pile up for each program and the script is rewritten from all of them, so a
        // second call adds an argument line without losing the first.
        acts_[program][args] = act;
        std::string script = "#!/bin/sh\ncase \"$*\" in\n";
        for (const auto& [a, x] : acts_[program]) {
            script += "  '" + a + "')";
            if (x.hang)
                script += " exec /bin/sleep 30;;\n";
            else
                script += " /usr/bin/printf '%s\\n' " + vellumo::testing::quoted(x.out) + "; exit " +
                          std::to_string(x.exit) + ";;\n";
        }
        // Arguments that nobody set up print nothing and fail, like a setting that does not exist.
        script += "esac\nexit 1\n";
        const auto path = dir_ / "bin" / program;
        write_file(path, script);
        ::chmod(path.c_str(), 0755);
    }
    void settings_ini(const std::string& text) {
        std::filesystem::create_directories(dir_ / "home" / ".config" / "gtk-3.0");
        write_file(dir_ / "home" / ".config" / "gtk-3.0" / "settings.ini", text);
    }

private:
    TempDir dir_;
    std::string saved_path_;
    std::map<std::string, std::string> saved_;
    std::map<std::string, std::map<std::string, Act>> acts_;
};

// These lines must equal the probe's arguments joined by single spaces, in the same order. After a
// change to the probe's command the script would no longer match and would end with 1.
const char* kColorScheme = "get org.gnome.desktop.interface color-scheme";
const char* kGtkTheme = "get org.gnome.desktop.interface gtk-theme";
const char* kCinnamon = "get org.cinnamon.desktop.interface gtk-theme";
const char* kPortal =
    "--session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop "
    "org.freedesktop.portal.Settings.Read string:org.freedesktop.appearance string:color-scheme";

}  // namespace

TEST(Theme, WithNothingToAskTheAnswerIsLight) {
    Desktop d;
    EXPECT_EQ(desktop::probe_dark_theme(), "light");
}

TEST(Theme, EachSourceInItsOrder) {
    // Each row sets up one source by itself. The near misses mark the limits: 'PREFER-DARK' is not
    // accepted as a color scheme, though theme names match in any case, and the portal's 1 means
    // dark while 2 does not.
    struct Case {
        const char* what;
        std::function<void(Desktop&)> setup;
        const char* answer;
    } cases[] = {
        {"GTK_THEME in any case", [](Desktop&) { ::setenv("GTK_THEME", "Adwaita:DARK", 1); }, "dark"},
        {"GTK_THEME light", [](Desktop&) { ::setenv("GTK_THEME", "Adwaita", 1); }, "light"},
        {"prefer-dark", [](Desktop& d) { d.program("gsettings", kColorScheme, {"'prefer-dark'"}); }, "dark"},
        {"prefer-dark with a failing exit is not trusted",
         [](Desktop& d) {
             // The second value is the exit status: the right text is printed, but the program
             // reports failure.
             d.program("gsettings", kColorScheme, {"'prefer-dark'", 1});
         },
         "light"},
        {"color-scheme is case-sensitive", [](Desktop& d) { d.program("gsettings", kColorScheme, {"'PREFER-DARK'"}); },
         "light"},
        {"gtk-theme", [](Desktop& d) { d.program("gsettings", kGtkTheme, {"'Adwaita-Dark'"}); }, "dark"},
        {"portal", [](Desktop& d) { d.program("dbus-send", kPortal, {"   variant       variant          uint32 1"}); },
         "dark"},
        {"portal says light", [](Desktop& d) { d.program("dbus-send", kPortal, {"   variant   uint32 2"}); }, "light"},
        {"settings.ini prefer-dark",
         [](Desktop& d) { d.settings_ini("[Settings]\nGTK-Application-Prefer-Dark-Theme=true\n"); }, "dark"},
        {"settings.ini prefer-dark=10 counts",
         [](Desktop& d) { d.settings_ini("gtk-application-prefer-dark-theme=10"); }, "dark"},
        {"settings.ini blanks around = do not count",
         [](Desktop& d) { d.settings_ini("gtk-application-prefer-dark-theme = 1\n"); }, "light"},
        {"settings.ini theme name", [](Desktop& d) { d.settings_ini("[Settings]\r\nGTK-THEME-NAME=Arc-Dark\r\n"); },
         "dark"},
        {"settings.ini theme name must begin the line",
         [](Desktop& d) { d.settings_ini(" gtk-theme-name=Arc-Dark\n"); }, "light"},
        {"cinnamon", [](Desktop& d) { d.program("gsettings", kCinnamon, {"'Mint-Y-Dark'"}); }, "dark"},
    };
    for (const auto& c : cases) {
        // A fresh Desktop for each row, so that no script, file or GTK_THEME carries over; setup
        // must come after it, because the constructor clears GTK_THEME.
        Desktop d;
        c.setup(d);
        EXPECT_EQ(desktop::probe_dark_theme(), c.answer) << c.what;
    }
}

TEST(Theme, AHungProbeIsCutShort) {
    Desktop d;
    d.program("gsettings", kColorScheme, {"", 0, true});
    d.program("gsettings", kGtkTheme, {"", 0, true});
    d.program("dbus-send", kPortal, {"", 0, true});
    // The only source that still answers, so "dark" proves that the probe goes on after the
    // programs that hang.
    d.settings_ini("gtk-theme-name=Yaru-dark\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop::probe_dark_theme(), "dark");
    const auto took = std::chrono::steady_clock::now() - start;
    // One sleep lasts 30 seconds, so waiting for even a single program to finish would exceed this
    // limit.
    EXPECT_LT(took, std::chrono::seconds(20)) << "three hung programs, about a second each, not thirty";
    // Three waits of about a second, one after another, with a little slack for the clock; a
    // shorter time would mean that a program was not given its full wait.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
}

TEST(Sandbox, FlatpakIdEvenEmptyMeansFlatpak) {
    // Inside a real sandbox this file exists, and the first expectation below, that no Flatpak is
    // detected, could not be tested.
    if (std::filesystem::exists("/.flatpak-info")) GTEST_SKIP() << "running inside a sandbox";
    ::unsetenv("FLATPAK_ID");
    EXPECT_FALSE(desktop::running_in_flatpak());
    ::setenv("FLATPAK_ID", "", 1);
    EXPECT_TRUE(desktop::running_in_flatpak());
    ::setenv("FLATPAK_ID", "\xff", 1);
    // The byte 0xFF cannot occur in valid UTF-8, and such a value is treated as if the variable
    // were not set.
    EXPECT_FALSE(desktop::running_in_flatpak());
    ::unsetenv("FLATPAK_ID");
}
