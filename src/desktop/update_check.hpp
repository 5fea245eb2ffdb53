// The update check: one HTTPS GET of "{server}/vellumo/latest.json" and a
// comparison of version texts. Nothing is downloaded or installed.
//
// Settings (environment variables):
//   VELLUMO_UPDATE_URL   the update server, "https://vellumo.app" when unset;
//                        only https is ever spoken
//   VELLUMO_PRODUCT_URL  the product's web page, the download link when the
//                        manifest has no usable "url"; "https://vellumo.app" when unset
//   VELLUMO_UPDATE_CA    a file of extra trusted certificates (PEM); for tests
//                        that serve the manifest from 127.0.0.1
//
// Error texts:
//   "Failed to create HTTP client: {}"   "Failed to check for updates: {}"
//   "Server returned error: {status} {reason}"   "Failed to read response: {}"
//   "Unexpected update response: {}"     "Update manifest is missing a version."
//
// Any thread; no state.
#pragma once

#include "app/dispatcher.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::desktop {

struct UpdateSettings {
    std::string server;
    std::string product_page;
    std::optional<std::string> extra_ca_file;
    std::chrono::milliseconds limit{10000};  // the whole request: connecting, sending, reading
};

UpdateSettings update_settings();

// Whether `latest` names a newer version than `current`. Each text is trimmed of
// Unicode white space, stripped of leading "v"/"V", split at "."; each piece
// counts by its leading ASCII digits (0 when none, or beyond 64 bits). The first
// differing number decides; a longer list with an equal start is newer.
bool compare_versions(std::string_view current, std::string_view latest);

// The standard reason phrase of an HTTP status, "<unknown status code>" for others.
std::string reason_phrase(long status);

// The UpdateInfo for a manifest's bytes; throws app::CommandError.
app::Json update_info_from_manifest(std::string_view body, std::string_view current, const UpdateSettings& settings);

// The UpdateInfo inside a Flatpak sandbox, where the app store brings updates.
app::Json managed_update_info(std::string_view current);

// Fetches and reads the manifest; throws app::CommandError.
app::Json fetch_update_manifest(std::string_view current, const UpdateSettings& settings);

}  // namespace vellumo::desktop
