/*
 * Keeps a trail of timed steps in memory, copies them to a log file when diagnostics are switched
 * on, and builds a problem report from them. Notes arrive through append_diagnostic or the
 * note_diagnostic command and end in Trail::append on the one shared trail. There each becomes a
 * single escaped line, which enters a bounded list and, if a log is open, the file. The report
 * joins a summary of the environment with a copy of that list, so it works without a log. The list
 * and the file have separate locks.
 */
#include "diagnostics/diagnostics.hpp"

#include "app/version.hpp"
#include "platform/atomic_file.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/paths.hpp"
#include "platform/text.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace vellumo::diagnostics {

namespace fs = std::filesystem;

namespace {

// An unset variable and one that is not valid UTF-8 look the same to callers: no value.
std::optional<std::string> utf8_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !platform::is_valid_utf8(v)) return std::nullopt;
    return std::string(v);
}

std::uint64_t wall_ms() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // A clock set before 1970 gives a negative count, which would become a huge number when made
    // unsigned.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Opens a fresh log, keeping the previous one as "{name}.1", in a private
// folder of ours (0700, not a link, not another user's); -1 (no log) when the
// folder is not such or the log is no regular file of ours.
int open_log(const fs::path& path) {
    if (path.empty()) return -1;
    try {
        // This comes before the rename and the open, so both act in a folder that has passed the
        // check. The rename's result is ignored because a first run has no earlier log to move.
        platform::ensure_private_dir(path.parent_path());
    } catch (const std::exception&) {
        return -1;
    }
    ::rename(path.c_str(), (path.string() + ".1").c_str());
    // O_NONBLOCK: a FIFO at the name cannot hold the program.
    platform::Fd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    struct stat st {};
    // The open file itself is examined, not its path, so what is checked is what will be written
    // to, even if the name is changed meanwhile.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return -1;
    // O_NONBLOCK was needed only for the open; it is cleared so that later writes wait as usual.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    // Hands the descriptor to the caller; without release the Fd would close it on return.
    return fd.release();
}

}  // namespace

bool diagnostics_enabled() {
    const auto v = utf8_env("VELLUMO_DIAGNOSTICS");
    // The match is exact and case-sensitive: "TRUE" or "on" leaves diagnostics off.
    return v && (*v == "1" || *v == "yes" || *v == "true");
}

// The first source that has a value wins. With only HOME set, to /home/u, the log is
// /home/u/.local/share/vellumo/diagnostics.log. The user database comes last, and its folder
// counts only when it is absolute.
fs::path diagnostics_log_path() {
    fs::path base;
    if (auto data = utf8_env("XDG_DATA_HOME"))
        base = *data;
    else if (auto home = utf8_env("HOME"))
        base = fs::path(*home) / ".local" / "share";
    else if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        base = fs::path(user->pw_dir) / ".local" / "share";
    else
        return {};  // no folder of our own: no log
    return base / "vellumo" / "diagnostics.log";
}

// Keeps a note on one line whatever it holds. Invalid bytes are dealt with first, so the
// multi-byte checks below work on valid UTF-8.
std::string escape_note(std::string_view raw) {
    const std::string text = platform::lossy_utf8(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n':
                out += "\\n";
                // Continues the for loop, not the switch, and so skips the control character tests
                // below.
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\\':
                // Doubled so that a backslash followed by n in the note cannot be mistaken for an
                // escaped line break.
                out += "\\\\";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789abcdef";
            // The two halves of the byte pick the digits: 0x1B gives 1 and 11, written as \x1b.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            out += "\\u{85}";  // next line
            // The character is C2 85 in UTF-8; its second byte is skipped as it is already written
            // out.
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // The line and paragraph separators are E2 80 A8 and E2 80 A9, so the third byte tells
            // them apart and two more bytes are skipped.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u{2028}" : "\\u{2029}";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string format_step(std::uint64_t elapsed_ms, std::string_view stage, std::string_view detail) {
    std::string ms = std::to_string(elapsed_ms);
    // Pads to eight places so that the stages line up: 1234 gets four spaces in front. Longer
    // numbers are not cut.
    if (ms.size() < 8) ms.insert(0, 8 - ms.size(), ' ');
    std::string line = ms + "ms  " + escape_note(stage);
    if (!detail.empty()) line += ": " + escape_note(detail);
    return line;
}

// Variables that are unset or not valid UTF-8 are left out, not shown as empty. The file
// /.flatpak-info exists inside a Flatpak sandbox, which is how that line is decided.
std::vector<std::pair<std::string, std::string>> environment_summary(std::string_view version) {
    std::vector<std::pair<std::string, std::string>> out = {
        {"Vellumo", std::string(version)},
        {"platform", "linux"},
        {"flatpak", ::access("/.flatpak-info", F_OK) == 0 ? "yes" : "no"},
    };
    for (const char* name : {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "WEBKIT_DISABLE_COMPOSITING_MODE",
                             "GDK_BACKEND", "LIBGL_ALWAYS_SOFTWARE", "WAYLAND_DISPLAY"})
        if (auto v = utf8_env(name)) out.emplace_back(name, *v);
    return out;
}

Trail::Trail(Clock clock) : clock_(clock ? std::move(clock) : Clock(wall_ms)) {}

void Trail::append(std::string_view stage, std::string_view detail) {
    const std::uint64_t now = clock_();
    // The first note sets the zero point, so times count from it and not from the start of the
    // program.
    std::call_once(base_once_, [&] { base_ = now; });
    // The wall clock can be set back: with a base of 5000 and now at 4990 this gives 0, where the
    // unsigned subtraction would wrap round.
    const std::string line = format_step(now > base_ ? now - base_ : 0, stage, detail);
    {
        std::lock_guard lock(steps_mutex_);
        // The oldest step goes before the new one enters, so the list does not grow past
        // kKeptSteps.
        if (steps_.size() >= kKeptSteps) steps_.pop_front();
        steps_.push_back(line);
    }
    // The setting is read at the first note only; changing the variable later neither opens nor
    // closes the log. call_once also makes log_fd_ visible to the other threads that read it
    // below.
    std::call_once(log_once_, [&] {
        if (diagnostics_enabled()) log_fd_ = open_log(diagnostics_log_path());
    });
    if (log_fd_ < 0) return;
    const std::string with_end = line + "\n";
    // A lock apart from the list's, so a slow disk does not hold up readers of the steps. It keeps
    // lines whole, but two threads' lines may stand in the file in another order than in the list.
    std::lock_guard lock(log_mutex_);
    try {
        platform::write_all(log_fd_,
                            std::span(reinterpret_cast<const std::uint8_t*>(with_end.data()), with_end.size()));
    } catch (const std::exception&) {
        // A line missing from the log is not worth failing the caller for.
    }
}

// Returns a copy made under the lock, so the caller can go through it while other threads add
// steps.
std::vector<std::string> Trail::steps() const {
    std::lock_guard lock(steps_mutex_);
    return {steps_.begin(), steps_.end()};
}

std::string Trail::problem_report(std::string_view version) const {
    std::string text = "== This computer ==\n";
    for (const auto& [key, value] : environment_summary(version)) text += key + ": " + value + "\n";
    // Taken once, so the count in the heading agrees with the lines below it even if steps are
    // being added.
    const auto lines = steps();
    text += "\n" + vellumo::format("== The last {} steps ==", lines.size()) + "\n";
    for (const auto& l : lines) text += l + "\n";
    return text;
}

Trail& trail() {
    static Trail* t = new Trail();  // never destroyed: worker threads may note steps while the process ends
    return *t;
}

void append_diagnostic(std::string_view stage, std::string_view detail) {
    trail().append(stage, detail);
}

void note_startup_diagnostics(std::string_view version) {
    // With diagnostics off the summary stays out of the trail, where it would take up room among
    // the kept steps; the report gathers it afresh anyway.
    if (!diagnostics_enabled()) return;
    for (const auto& [key, value] : environment_summary(version)) append_diagnostic(key, value);
}

std::string build_problem_report(std::string_view version) {
    return trail().problem_report(version);
}

void register_diagnostics_commands(app::CommandTable& table) {
    using app::Args;
    using app::Reply;
    using app::RunMode;
    // The arguments are read into the inner function's own copies, so that it does not depend on
    // Args when it runs.
    table.add("note_diagnostic", RunMode::AtOnce, [](Args& a) {
        return [stage = a.text("stage"), detail = a.text("detail")] {
            append_diagnostic(stage, detail);
            return Reply::null();
        };
    });
    table.add("diagnostics_path", RunMode::AtOnce, [](Args&) {
        return [] {
            // The path comes first and the switch second. The path is given even when logging is
            // off, and is empty when no folder was found.
            return Reply::json(
                app::Json::array({platform::lossy_utf8(diagnostics_log_path().string()), diagnostics_enabled()}));
        };
    });
    table.add("problem_report", RunMode::AtOnce,
              [](Args&) { return [] { return Reply::json(build_problem_report(app::kVersion)); }; });
}

}  // namespace vellumo::diagnostics
