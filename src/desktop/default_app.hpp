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

// Makes this program the default for PDF files; answers "done". Throws
// app::CommandError: "Could not set the default PDF app: {reason}" when xdg-mime
// cannot be run or fails, and "The default PDF app cannot be changed from inside
// the Flatpak sandbox" there.
std::string make_default_pdf_app();

}  // namespace vellumo::desktop
