// The library folder as an open directory: every read and write below it is made
// relative to descriptors opened with O_NOFOLLOW, so a link planted in the library
// (in place of the state folder, a history file or a document) is never followed.
//
// Writing a file (write_file): a hidden temporary ".vellumo-saving-{16 random hex
// digits}" (short, so a target whose name fills what the file system takes can
// still be written) is created with O_EXCL, filled, flushed to the disk and closed,
// renamed over the target, and the folder is flushed. A replaced file keeps its
// mode (and, where we may, its owner). A failure before the rename leaves the
// target as it was and removes the temporary file.
//
// Reading opens with O_NONBLOCK and refuses anything but a regular file, so a FIFO
// or a device planted in the library can never block the engine.
//
// Errors are std::system_error with the system's text.
//
// Not thread-safe: the engine lock guards the library.
#pragma once

#include "forms/base64.hpp"
#include "platform/files.hpp"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

// The start of every temporary name that LibraryDir writes.
inline constexpr std::string_view kTempPrefix = ".vellumo-saving-";

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    enum class Type { File, Folder, Link, Other } type = Type::Other;
    std::uint64_t size = 0;
    std::int64_t mtime_ms = 0;  // 0 for times before 1970
};

class LibraryDir {
public:
    // Opens a folder the caller names (following the path as given); throws
    // std::system_error (ENOTDIR for a file).
    static LibraryDir open_path(const std::filesystem::path& path);
    // A folder below this one. `create` makes it (with `mode`) when missing. A link
    // in its place fails with ELOOP ("Too many levels of symbolic links").
    LibraryDir sub(std::string_view name, bool create, mode_t mode = 0755) const;
    // The folder at a relative path ("A/B"), each part opened as by sub().
    LibraryDir walk(std::string_view relative, bool create) const;
    int fd() const { return fd_.get(); }

    // The whole file, or none when it is missing. A link fails with ELOOP, a
    // folder with EISDIR, anything else that is not a regular file with EINVAL.
    std::optional<Bytes> read_file(std::string_view name) const;
    // `temp`: a fixed temporary name instead of a random one (a stale one is
    // removed first). A file that replaces another keeps that one's mode; `mode`
    // is for a new file.
    // `batch` true flushes neither the file nor the folder: for a batch of new files
    // whose loss in a crash costs nothing (the caller flushes the folder, sync()).
    void write_file(std::string_view name, std::span<const std::uint8_t> bytes, mode_t mode = 0644,
                    std::string_view temp = {}, bool batch = false) const;
    // Flushes the folder's entries to the disk.
    void sync() const;
    // Writes a new file without replacing anything: false (and nothing written) when
    // a file or folder of that name appeared meanwhile.
    bool write_new_file(std::string_view name, std::span<const std::uint8_t> bytes) const;
    // Copies `name` of `from` into this folder as `target`, the way write_file
    // writes. False when `name` is missing.
    bool copy_file_from(const LibraryDir& from, std::string_view name, std::string_view target,
                        mode_t mode = 0644) const;
    // Size and time of a file (not following a link), none when it cannot be read.
    std::optional<FolderEntry> stat(std::string_view name) const;
    // True when something of that name is there; throws for any other failure
    // than a missing name (a name too long, a folder that cannot be searched).
    bool exists(std::string_view name) const;
    // The longest file name this folder's file system takes, in bytes.
    std::size_t name_max() const;
    // Entries other than "." and "..", in the order the system lists them. Throws
    // when the folder cannot be listed.
    std::vector<FolderEntry> list() const;
    // Removes a file; failures are ignored.
    void remove(std::string_view name) const;
    // Renames `name` to `target` in this folder (replacing), flushing the folder.
    void rename(std::string_view name, std::string_view target) const;

private:
    explicit LibraryDir(platform::Fd fd) : fd_(std::move(fd)) {}
    platform::Fd fd_;
};

}  // namespace vellumo::share
