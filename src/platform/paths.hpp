// The program's folders on this system.
#pragma once

#include <filesystem>
#include <optional>

namespace vellumo::platform {

// The application data folder: "vellumo" in $XDG_DATA_HOME, else in
// $HOME/.local/share. None when neither variable gives an absolute folder.
std::optional<std::filesystem::path> app_data_dir();

// The folder of the single-instance socket: "vellumo" in $XDG_RUNTIME_DIR, else
// the application data folder. None when neither resolves.
std::optional<std::filesystem::path> instance_dir();

// The system temporary folder ($TMPDIR, else /tmp).
std::filesystem::path temp_dir();

}  // namespace vellumo::platform
