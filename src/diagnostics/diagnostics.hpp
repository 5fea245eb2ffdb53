// Diagnostics: a trail of short steps (a stage and an optional detail) stamped
// with the milliseconds since the run's first step. Every run keeps its last 300
// steps in memory for the problem report; when the program starts with
// VELLUMO_DIAGNOSTICS set to exactly "1", "yes" or "true", every step also goes
// to the log file, one line each.
//
// A step line: the elapsed milliseconds right-aligned in 8 characters, "ms", two
// spaces, the stage, and ": " and the detail when the detail is not empty. Line
// feeds, other control characters and backslashes in a stage or a detail are
// written as escapes ("\n", "\r", "\t", "\\", "\x1b", "\u{2028}"), so a step is
// always exactly one line and cannot forge others.
//
// The log is "vellumo/diagnostics.log" under $XDG_DATA_HOME (taken as it is,
// even empty), else under $HOME/.local/share, else under .local/share in the
// user's home folder from the password database; without any, there is no log
// (never a shared folder such as the system temporary folder). It is started
// afresh at the first step of a run with the switch on; the previous run's log
// is kept beside it as "diagnostics.log.1". The folder must be ours, private
// (0700) and no link, the log a regular file (0600): otherwise nothing is logged.
//
// Thread-safe: the step buffer and the log each have their own lock, never held
// together; a line is formatted before either is taken.
#pragma once

#include "app/dispatcher.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::diagnostics {

inline constexpr std::size_t kKeptSteps = 300;

// Whether VELLUMO_DIAGNOSTICS is "1", "yes" or "true" (read afresh each call).
bool diagnostics_enabled();

// The log's path, computed afresh each call; empty when there is none.
std::filesystem::path diagnostics_log_path();

// The text with control characters, backslashes and Unicode line separators
// escaped and invalid UTF-8 replaced.
std::string escape_note(std::string_view text);

// One step line, without a line end.
std::string format_step(std::uint64_t elapsed_ms, std::string_view stage, std::string_view detail);

// The description of the computer: ("Vellumo", version), ("platform", "linux"),
// ("flatpak", "yes"/"no"), then each of XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP,
// WEBKIT_DISABLE_COMPOSITING_MODE, GDK_BACKEND, LIBGL_ALWAYS_SOFTWARE,
// WAYLAND_DISPLAY that is set to valid UTF-8.
std::vector<std::pair<std::string, std::string>> environment_summary(std::string_view version);

// One run's trail. The program has one (below); tests make their own.
class Trail {
public:
    using Clock = std::function<std::uint64_t()>;  // wall-clock milliseconds since 1970
    explicit Trail(Clock clock = {});

    void append(std::string_view stage, std::string_view detail);
    std::vector<std::string> steps() const;
    std::string problem_report(std::string_view version) const;

private:
    Clock clock_;
    std::once_flag base_once_;
    std::uint64_t base_ = 0;
    mutable std::mutex steps_mutex_;
    std::deque<std::string> steps_;
    std::once_flag log_once_;
    std::mutex log_mutex_;
    int log_fd_ = -1;
};

// The program's trail.
Trail& trail();

// Notes a step in the program's trail; never fails.
void append_diagnostic(std::string_view stage, std::string_view detail);
// When the switch is on, notes each pair of environment_summary as a step.
void note_startup_diagnostics(std::string_view version);
// "== This computer ==", the pairs, an empty line, "== The last {n} steps ==", the steps.
std::string build_problem_report(std::string_view version);

// note_diagnostic, diagnostics_path, problem_report.
void register_diagnostics_commands(app::CommandTable& table);

}  // namespace vellumo::diagnostics
