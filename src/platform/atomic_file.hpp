// Replacing a file's content so that a reader sees the old content or the new,
// never a mixture, and a failure leaves the old file as it was.
//
// Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vellumo::platform {

// Writes `bytes` to a new temporary file beside `path` (created exclusively,
// named ".vellumo-{16 hex digits}.tmp": short and of one length, so that a
// name up to the file system's longest can be saved),
// flushes it to the disk, gives it the mode of the file it replaces (a new file
// gets 0666 less the umask), renames it over `path` and flushes the folder.
// When `path` is a symbolic link, the file it names (read with readlink, one
// level; never resolved with canonical()) is replaced and the link stays;
// but a link at a path that read_whole_file read when it was no link, or
// that names another place than it did then, is refused: it was swapped in
// after the document was opened. Only a regular file is replaced: a FIFO, a
// socket or a device node at `path` (or at the place its link names) is
// refused ("Not a regular file"), and so is another user's file. The parent
// folder is not created. When the folder refuses new
// files but the file itself is writable, the file is rewritten in place (not
// atomically, never through a link): the only way left to save it.
//
// Throws std::system_error whose what() is the system's description ("No space
// left on device") or the refusal's (platform/files.hpp); the temporary file is
// then removed and `path` is untouched.
// A file its owner has marked read-only (no write permission for the owner)
// is refused (FileRefusal::ReadOnly) unless `replace_read_only`, once the user
// has said so; the new file keeps the old one's permissions.
void replace_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             bool replace_read_only = false);

// A save that is killed half way leaves its temporary file ".vellumo-{16 hex
// digits}.tmp" (earlier versions: ".{name}.{16 hex digits}.tmp") behind. Every replacement removes those of its folder
// that are stale: plain files of this user, unchanged for at least kStaleTemporaryAge, on which no writer holds its
// lock (a writer holds an flock on its temporary file until it is renamed or removed). Other files are never touched.
inline constexpr std::chrono::seconds kStaleTemporaryAge{10};

// Removes the stale temporary files in `folder`; answers how many. Failures are
// ignored (a file that cannot be removed stays).
int remove_stale_temporaries(const std::filesystem::path& folder);

// Writes all of `bytes` to the descriptor, retrying short writes. Throws
// std::system_error on failure.
void write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace vellumo::platform
