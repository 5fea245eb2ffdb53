// The sharing library's own files on disk: read whole, replaced atomically, kept
// private (0600 files in 0700 folders, whatever the umask), and set aside when
// damaged instead of being overwritten.
//
// Any thread; callers serialise writes of one file (each store holds its lock).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::share {

// The whole file, or none when it does not exist. Other failures throw
// std::system_error (what(): the system's text).
std::optional<std::string> read_file_if_present(const std::filesystem::path& path);

// Replaces `path` with `text`: makes the folder (0700; its missing parents too),
// writes the temporary file `temp_name` beside it (created 0600, emptied if it was
// left by an earlier failure), flushes it to the disk, closes it, renames it over
// `path` and flushes the folder. The caller has produced the whole text first.
// Throws std::system_error or std::runtime_error with the system's text; until the
// rename, `path` keeps its previous content.
void write_private_file(const std::filesystem::path& path, std::string_view temp_name, std::string_view text);

// Moves a damaged file out of the way, to "{name}.damaged-{UTC time}" beside it
// (a counter added if that exists), and returns the new path. Throws
// std::system_error when the rename fails.
std::filesystem::path set_aside_damaged(const std::filesystem::path& path);

}  // namespace vellumo::share
