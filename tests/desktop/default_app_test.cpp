/*
 * Checks how the program finds out whether it is the default PDF app, and how it makes itself so.
 * The Windows side is tested on recorded query output alone, while the Linux side runs the real
 * xdg-mime inside a temporary HOME. ThrowAwayHome redirects the environment variables that
 * xdg-mime and the program consult, so it must exist before any command is called. The commands go
 * through CommandHarness, and their effect is then confirmed by asking xdg-mime directly.
 */
#include "desktop/default_app.hpp"

#include "desktop/desktop.hpp"
#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vellumo;
using namespace vellumo::testing;
using app::Json;

namespace {

// Stands in for a finished run of reg; with started false it describes a program that could not be
// run at all.
platform::ProgramResult reg(int exit, std::string out, bool started = true) {
    platform::ProgramResult r;
    r.started = started;
    r.exit_code = exit;
    r.out = std::move(out);
    return r;
}

// Keeps the three states apart: an empty optional means that the default could not be determined,
// which is not the same as "false".
std::string answer(const desktop::DefaultAppStatus& s) {
    return s.is_default ? (*s.is_default ? "true" : "false") : "null";
}

// A throw-away HOME with the program's desktop file and icon installed in it,
// the way `cmake --install` installs them for a user.
class ThrowAwayHome {
public:
    explicit ThrowAwayHome(bool installed = true) {
        // The old values are stored before anything is changed, and a variable that was not set is
        // remembered as nullopt so that it can be unset again.
        for (const char* v :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "XDG_DATA_DIRS", "PATH"})
            if (const char* old = std::getenv(v))
                saved_.emplace_back(v, old);
            else
                saved_.emplace_back(v, std::nullopt);
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        // Only this HOME's applications: the machine's own PDF readers stay out of it.
        ::setenv("XDG_DATA_DIRS", (dir_ / "system").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        const auto apps = dir_ / "share" / "applications";
        std::filesystem::create_directories(apps);
        // With installed false only other-reader has an entry here, which is the starting point
        // for testing that the program installs its own.
        if (installed) std::filesystem::copy_file(VELLUMO_DESKTOP_FILE, apps / "vellumo.desktop");
        std::filesystem::copy(VELLUMO_ICON_DIR, dir_ / "share" / "icons", std::filesystem::copy_options::recursive);
        // xdg-mime takes a desktop file only when the program it starts is on PATH.
        const auto bin = dir_ / ".local" / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_symlink(VELLUMO_PROGRAM, bin / "vellumo");
        // An empty script is enough, since it is only looked up and not run, but it needs the
        // execute permission set below to be found as a program.
        write_file(bin / "other-reader", "#!/bin/sh\n");
        std::filesystem::permissions(bin / "other-reader", std::filesystem::perms::owner_all);
        ::setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
        // A second reader for PDF files, so that a test can make something else the default first.
        write_file(apps / "other-reader.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other Reader\nExec=other-reader %f\n"
                   "MimeType=application/pdf;\n");
    }
    ~ThrowAwayHome() {
        // Homes may be nested: an inner one saves the outer one's values and, destroyed first,
        // puts them back before the outer one restores the originals.
        for (const auto& [k, v] : saved_) v ? ::setenv(k.c_str(), v->c_str(), 1) : ::unsetenv(k.c_str());
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string xdg_mime_default() {
    // Asks the real tool instead of the code under test; the trailing newline is cut off so that
    // the result compares equal to a plain file name.
    std::string out = shell_output("xdg-mime query default application/pdf");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace

// Recorded outputs of `reg query HKCU\...\FileExts\.pdf\UserChoice /v ProgId`.
TEST(DefaultApp, ReadsTheRegistryQueryOutput) {
    const std::string head =
        "\r\nHKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf\\UserChoice\r\n";
    // The program's own ProgId and its "Applications\" form count, the latter even in capitals,
    // but a name that merely contains Vellumo does not. With two ProgId lines the first decides. A
    // missing value, unreadable output or a reg that did not start gives "null", whereas exit code
    // 1 for a missing key gives "false".
    struct Case {
        platform::ProgramResult result;
        const char* is_default;
    } cases[] = {
        {reg(0, head + "    ProgId    REG_SZ    Vellumo.pdf\r\n\r\n"), "true"},
        {reg(0, head + "    ProgId    REG_SZ    Applications\\VELLUMO.exe\r\n\r\n"), "true"},
        {reg(0, head + "    ProgId    REG_SZ    AcroExch.Document.DC\r\n\r\n"), "false"},
        {reg(0, head + "    ProgId    REG_SZ    Other Vellumo Reader\r\n"), "false"},
        {reg(0, head + "    ProgId    REG_SZ\r\n"), "null"},
        {reg(0, head + "    ProgId    REG_SZ    Acro.1\r\n    ProgId    REG_SZ    Vellumo.pdf\r\n"), "false"},
        {reg(0, head + "    Hash    REG_SZ    abc=\r\n"), "null"},
        {reg(0, "\xff\xfe garbage"), "null"},
        {reg(1, "ERROR: The system was unable to find the specified registry key or value.\r\n"), "false"},
        {reg(-1, "", false), "null"},
    };
    for (const auto& c : cases) {
        const auto s = desktop::status_from_reg_query(c.result);
        EXPECT_EQ(s.kind, "windows");
        // Windows reports the default but does not let the program set it from here, whatever the
        // answer was.
        EXPECT_FALSE(s.can_set);
        EXPECT_EQ(answer(s), c.is_default) << c.result.out;
    }
}

TEST(DefaultApp, TheStatusRecordAndItsFailureForm) {
    EXPECT_EQ(desktop::status_json({"linux", true, true}).dump(), R"({"kind":"linux","isDefault":true,"canSet":true})");
    EXPECT_EQ(desktop::status_json(desktop::unknown_status()).dump(),
              R"({"kind":"other","isDefault":null,"canSet":false})");
    // xdg-mime ran but ended with a failure, so its output says nothing about the default:
    // unknown, not "false".
    platform::ProgramResult failed;
    failed.started = true;
    failed.exit_code = 4;
    EXPECT_EQ(answer(desktop::status_from_xdg_mime(failed)), "null");
}

TEST(DefaultApp, XdgMimeBeforeAndAfterMakingItTheDefault) {
    ThrowAwayHome home;
    // Makes the other reader the default first, so that the later change to vellumo.desktop can
    // only come from the command.
    ASSERT_EQ(std::system("xdg-mime default other-reader.desktop application/pdf"), 0);
    ASSERT_EQ(xdg_mime_default(), "other-reader.desktop");

    app::NoWindowHost host;
    CommandHarness h(host);
    desktop::register_desktop_commands(h.table);
    EXPECT_EQ(h.call("default_pdf_app_status").value.dump(), R"({"kind":"linux","isDefault":false,"canSet":true})");
    EXPECT_EQ(h.call("make_default_pdf_app").value, "done");
    EXPECT_EQ(xdg_mime_default(), "vellumo.desktop");
    EXPECT_EQ(h.call("default_pdf_app_status").value.dump(), R"({"kind":"linux","isDefault":true,"canSet":true})");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "share/icons/hicolor/256x256/apps/vellumo.png"));
    // The validator is silent about a correct file, so the output is exactly "valid"; a warning on
    // stdout would break the match even with exit status 0.
    EXPECT_EQ(
        shell_output("desktop-file-validate " + vellumo::testing::quoted(VELLUMO_DESKTOP_FILE) + " && echo valid"),
        "valid\n");
}

TEST(DefaultApp, WithoutXdgMime) {
    // Copied into a string because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    const std::string path = std::getenv("PATH");
    TempDir empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    app::NoWindowHost host;
    CommandHarness h(host);
    desktop::register_desktop_commands(h.table);
    // canSet stays true although the tool is missing; only the answer about the default becomes
    // unknown, and the attempt to set it reports the system's error text.
    EXPECT_EQ(h.call("default_pdf_app_status").value.dump(), R"({"kind":"linux","isDefault":null,"canSet":true})");
    EXPECT_EQ(h.call("make_default_pdf_app").value, "Could not set the default PDF app: No such file or directory");
    ::setenv("PATH", path.c_str(), 1);
}

// Without any installed desktop file, xdg-mime records the name and ends with 0
// while nothing changes: the program installs its own for the user first.
TEST(DefaultApp, InstallsItsDesktopFileWhenNoneIsInstalled) {
    ThrowAwayHome home(false);
    ASSERT_EQ(std::system("xdg-mime default other-reader.desktop application/pdf"), 0);
    app::NoWindowHost host;
    CommandHarness h(host);
    desktop::register_desktop_commands(h.table);
    EXPECT_EQ(h.call("make_default_pdf_app").value, "done");
    const auto installed = home.path() / "share/applications/vellumo.desktop";
    ASSERT_TRUE(std::filesystem::exists(installed));
    EXPECT_EQ(xdg_mime_default(), "vellumo.desktop");
    EXPECT_EQ(h.call("default_pdf_app_status").value.dump(), R"({"kind":"linux","isDefault":true,"canSet":true})");
    EXPECT_EQ(shell_output("desktop-file-validate " + vellumo::testing::quoted(installed.string()) + " && echo valid"),
              "valid\n");
    const std::string text = read_file(installed);
    EXPECT_NE(text.find("MimeType=application/pdf;"), std::string::npos);
    // A bare name would work only where the program's folder is on PATH, which is not certain for
    // the desktop that starts it.
    EXPECT_EQ(text.find("Exec=vellumo "), std::string::npos) << "Exec names the program by its path";

    // Nowhere to install it: the failure is answered, not "done".
    ThrowAwayHome broken(false);
    std::filesystem::remove_all(broken.path() / "share");
    // A plain file where the data folder should be makes it impossible to create
    // share/applications below it.
    write_file(broken.path() / "share", "not a folder");
    const auto r = h.call("make_default_pdf_app");
    ASSERT_TRUE(r.is_error()) << r.value;
    EXPECT_TRUE(r.value.get<std::string>().starts_with("Could not set the default PDF app: ")) << r.value;
}

TEST(DefaultApp, TheInstalledEntryQuotesTheProgramPath) {
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/vellumo", R"(Exec=/usr/bin/vellumo %F)"},
        {"/opt/My Apps/vellumo", R"(Exec="/opt/My Apps/vellumo" %F)"},
        {"/o/100%/v", R"(Exec=/o/100%%/v %F)"},
        {"/o/a\"b$c`d/v", R"(Exec="/o/a\\"b\\$c\\`d/v" %F)"},
        {"/o/back\\slash/v", R"(Exec="/o/back\\\\slash/v" %F)"},
    };
    for (const auto& c : cases) {
        const std::string entry = desktop::desktop_entry_for(c.program);
        // The newlines on both sides require the whole Exec line to match, not just a part of it.
        EXPECT_NE(entry.find(std::string("\n") + c.exec + "\n"), std::string::npos) << c.program << "\n" << entry;
        EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    }
}
