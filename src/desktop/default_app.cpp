/*
 * Finds out whether the program is the default PDF viewer and, on request, makes it so through
 * xdg-mime. Setting runs in a fixed order: refuse inside Flatpak, install a desktop file if none
 * is found, ask xdg-mime to record it, then query again before reporting success. The status
 * readers take a finished program result and start nothing themselves, so recorded results can be
 * fed to them. Failures while setting go through one helper that throws with a common prefix,
 * while a status that can't be determined comes back as an empty optional.
 */
#include "desktop/default_app.hpp"

#include "desktop/desktop_entry.hpp"
#include "desktop/theme.hpp"
#include "platform/atomic_file.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace vellumo::desktop {

namespace {

// Applies to each xdg-mime run separately; make_default_pdf_app runs it twice, to set and then to
// check, so it can take about twenty seconds.
constexpr std::chrono::seconds kXdgMimeLimit{10};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Answers a view into the caller's text, which must outlive it; text that is all white space gives
// an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // "vellumo" is ASCII, and no other letter lower-cases into one of its letters.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only an absolute value counts: an unset, empty or relative variable gives `otherwise`.
std::filesystem::path env_path(const char* name, const std::filesystem::path& otherwise) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::filesystem::path(v) : otherwise;
}

// Being noreturn, it lets callers go on to use a value right after checking it, as
// install_desktop_file does with its folder.
[[noreturn]] void cannot_set(std::string_view why) {
    throw app::CommandError(vellumo::format("Could not set the default PDF app: {}", why));
}

}  // namespace

std::optional<std::filesystem::path> user_applications_dir() {
    const char* home = std::getenv("HOME");
    const std::filesystem::path fallback = home && *home == '/' ? std::filesystem::path(home) / ".local/share" : "";
    const auto data = env_path("XDG_DATA_HOME", fallback);
    // Empty only when XDG_DATA_HOME and HOME both fail to give an absolute path.
    if (data.empty()) return std::nullopt;
    return data / "applications";
}

bool desktop_file_installed() {
    std::vector<std::filesystem::path> dirs;
    if (auto mine = user_applications_dir()) dirs.push_back(*mine);
    const char* list = std::getenv("XDG_DATA_DIRS");
    const std::string all = list && *list ? list : "/usr/local/share:/usr/share";
    std::size_t at = 0;
    // The bound is <= so that the last piece is handled too: `at` then becomes size + 1 and ends
    // the loop. A trailing or doubled colon yields an empty piece, which the check for a leading
    // slash drops.
    while (at <= all.size()) {
        std::size_t end = all.find(':', at);
        if (end == std::string::npos) end = all.size();
        const std::string one = all.substr(at, end - at);
        if (!one.empty() && one.front() == '/') dirs.push_back(std::filesystem::path(one) / "applications");
        at = end + 1;
    }
    // With an error code, a folder that is missing or can't be read counts as not holding the file
    // instead of throwing.
    std::error_code ec;
    return std::any_of(dirs.begin(), dirs.end(),
                       [&](const auto& d) { return std::filesystem::is_regular_file(d / kDesktopFile, ec); });
}

// Works in two passes whose order matters: shell-like quoting first, then the escaping of the file
// format, which must also double the backslashes the first pass added. For /opt/a$b the first pass
// gives "/opt/a\$b" with its quotes, and the second gives "/opt/a\\$b".
std::string desktop_entry_for(const std::string& program) {
    // The Exec key: the program, quoted when it holds a reserved character by the desktop-entry rules ("\"", "`", "$"
    // and "\\" escaped inside double quotes), then every backslash doubled as the
    // key's string escaping asks, and "%" written "%%".
    // Plain paths stay unquoted, which is also what xdg-mime's own reading of
    // Exec understands.
    std::string quoted = program;
    if (program.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos) {
        quoted = "\"";
        for (char c : program) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string exec;
    // A percent sign starts a field code such as %F in Exec, so one in the path has to be doubled
    // to stay literal.
    for (char c : quoted) {
        if (c == '\\') exec += "\\\\";
        else if (c == '%') exec += "%%";
        else exec += c;
    }
    std::string out;
    std::string_view text = kDesktopEntry;
    // Copies the built-in entry line by line and swaps each Exec line for the new one. Whatever
    // the template had after "Exec=" is dropped, and every line written ends with a newline, even
    // if the template's last one had none.
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        if (line.starts_with("Exec=")) {
            out += "Exec=" + exec + " %F";
            out += '\n';
        } else {
            out += line;
            out += '\n';
        }
        // With no newline left this was the last line; going on would add 1 to npos, remove
        // nothing and loop forever.
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// The folder error is raised before anything is touched. create_directories reports failure with
// filesystem_error, which derives from system_error, so the one handler below covers it and names
// the target path in the message.
void install_desktop_file(const std::string& program) {
    const auto dir = user_applications_dir();
    if (!dir) cannot_set("no folder for the user's applications (HOME is not set)");
    const std::string entry = desktop_entry_for(program);
    try {
        std::filesystem::create_directories(*dir);
        platform::replace_file_atomically(*dir / kDesktopFile,
                                          std::span(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()));
    } catch (const std::system_error& e) {
        cannot_set(vellumo::format("{}: {}", (*dir / kDesktopFile).string(), e.code().message()));
    }
}

// The three states of is_default stay apart in the JSON: true, false, and null for "not known".
app::Json status_json(const DefaultAppStatus& s) {
    return {{"kind", s.kind},
            {"isDefault", s.is_default ? app::Json(*s.is_default) : app::Json(nullptr)},
            {"canSet", s.can_set}};
}

DefaultAppStatus unknown_status() {
    return {"other", std::nullopt, false};
}

DefaultAppStatus status_from_reg_query(const platform::ProgramResult& reg) {
    DefaultAppStatus s{"windows", std::nullopt, false};
    if (!reg.started) return s;
    // A finished query with a failing exit is a definite "no", unlike a program that never
    // started, which leaves the answer empty.
    if (reg.exit_code != 0) {
        s.is_default = false;
        return s;
    }
    const std::string out = platform::lossy_utf8(reg.out);
    std::size_t at = 0;
    while (at <= out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string_view line = trim(std::string_view(out).substr(at, end - at));
        at = end + 1;
        // The line was trimmed, so the indentation that reg puts before the value name doesn't
        // matter.
        if (!line.starts_with("ProgId")) continue;
        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_space(line[i])) ++i;
            const std::size_t start = i;
            while (i < line.size() && !is_space(line[i])) ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        // The columns are name, type and data: "ProgId  REG_SZ  Vellumo.pdf" gives three words,
        // and the third, lower-cased, contains "vellumo", so the answer is true.
        if (words.size() >= 3) s.is_default = ascii_lower(words[2]).find("vellumo") != std::string::npos;
        // The first ProgId line settles it, even when it has too few words to give an answer;
        // later lines aren't read.
        return s;
    }
    return s;
}

DefaultAppStatus status_from_xdg_mime(const platform::ProgramResult& query) {
    DefaultAppStatus s{"linux", std::nullopt, true};
    if (!query.started || query.timed_out || query.exit_code != 0) return s;
    // The whole trimmed output must match. Empty output from a successful query is therefore
    // false, not unknown.
    s.is_default = trim(query.out) == kDesktopFile;
    return s;
}

DefaultAppStatus query_default_pdf_app() {
    // Checked before any process starts, since xdg-mime in the sandbox would not speak for the
    // host.
    if (running_in_flatpak()) return {"flatpak", std::nullopt, false};
    return status_from_xdg_mime(
        platform::run_program({"xdg-mime", "query", "default", "application/pdf"}, kXdgMimeLimit));
}

std::string make_default_pdf_app() {
    if (running_in_flatpak())
        throw app::CommandError("The default PDF app cannot be changed from inside the Flatpak sandbox");
    // xdg-mime records a desktop file that does not exist and still ends with 0,
    // which changes nothing: install ours for this user first when none is.
    if (!desktop_file_installed()) {
        std::error_code ec;
        // The link leads to the running executable, which gives the absolute path the Exec line
        // needs however the program was started.
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) cannot_set(ec.message());
        install_desktop_file(self.string());
    }
    const auto r = platform::run_program({"xdg-mime", "default", kDesktopFile, "application/pdf"}, kXdgMimeLimit);
    // These checks run from earliest failure to latest, because an exit code means something only
    // for a program that started and finished.
    if (!r.started) cannot_set(r.start_error);
    if (r.timed_out) cannot_set("xdg-mime did not finish");
    if (r.exit_code != 0) {
        // The trimmed view points into a temporary string, so it is copied within this same
        // statement.
        const std::string why(trim(platform::lossy_utf8(r.err)));
        // When xdg-mime printed nothing on standard error, the exit code serves as the reason.
        cannot_set(why.empty() ? vellumo::format("xdg-mime ended with {}", r.exit_code) : why);
    }
    // "done" only when the desktop now says so.
    if (query_default_pdf_app().is_default != true)
        cannot_set(vellumo::format("the desktop did not take {} as the default", kDesktopFile));
    return "done";
}

}  // namespace vellumo::desktop
