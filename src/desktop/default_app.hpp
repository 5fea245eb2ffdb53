// Whether this program opens PDF files by default, and making it so.
//
// On Linux the answer is xdg-mime's: `xdg-mime query default application/pdf`
// names our desktop file "vellumo.desktop" or not, and `xdg-mime default
// vellumo.desktop application/pdf` makes it the default. Inside a Flatpak
// sandbox the host's choice cannot be read or changed from here.
//
// The Windows form (a registry query read by its output) is kept as
// status_from_reg_query, platform-neutral and tested with recorded outputs.
//
// Any thread; each call starts fresh processes and keeps nothing.
#pragma once

#include "app/dispatcher.hpp"
#include "platform/process.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::desktop {

inline constexpr const char* kDesktopFile = "vellumo.desktop";

// {kind, isDefault (true, false or none), canSet}.
struct DefaultAppStatus {
    std::string kind;
    std::optional<bool> is_default;
    bool can_set = false;
};

app::Json status_json(const DefaultAppStatus& s);

// The answer when the status query itself failed: kind "other", no answer.
DefaultAppStatus unknown_status();

// Reads `reg query ...\FileExts\.pdf\UserChoice /v ProgId`: not started gives no
// answer; a non-zero exit gives false; otherwise the third word of the first
// line beginning "ProgId" (lines trimmed), lower-cased, contains "vellumo";
// fewer than three words, or no such line, gives no answer. Kind "windows".
DefaultAppStatus status_from_reg_query(const platform::ProgramResult& reg);

// Reads `xdg-mime query default application/pdf`: not started, timed out or a
// non-zero exit gives no answer; otherwise whether the trimmed output is our
// desktop file. Kind "linux", canSet true.
DefaultAppStatus status_from_xdg_mime(const platform::ProgramResult& query);

// The status on this system ("flatpak" with no answer inside the sandbox).
DefaultAppStatus query_default_pdf_app();

// The user's own applications folder: $XDG_DATA_HOME/applications, else
// $HOME/.local/share/applications; none without either (relative values do
// not count).
std::optional<std::filesystem::path> user_applications_dir();

// Whether "vellumo.desktop" is in the user's applications folder or in the
// "applications" folder of an entry of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
bool desktop_file_installed();

// The program's desktop file with Exec naming `program` by its absolute path,
// quoted (only when it holds a reserved character) and escaped by the
// desktop-entry rules, followed by " %F".
std::string desktop_entry_for(const std::string& program);

// Writes desktop_entry_for(program) to the user's applications folder (made
// when missing), replacing the file atomically. Throws app::CommandError
// "Could not set the default PDF app: {reason}".
void install_desktop_file(const std::string& program);

// Makes this program the default for PDF files; answers "done". When no
// desktop file of the program is installed, this program's own is installed
// into the user's applications folder first. Answers "done" only when the
// status query then names our desktop file. Throws app::CommandError:
// "Could not set the default PDF app: {reason}" when the file cannot be
// installed, xdg-mime cannot be run or fails, or the default did not change;
// and "The default PDF app cannot be changed from inside the Flatpak sandbox"
// there.
std::string make_default_pdf_app();

}  // namespace vellumo::desktop
