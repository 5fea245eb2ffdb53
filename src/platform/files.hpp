// Small file helpers over POSIX.
//
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vellumo::platform {

// The largest file read whole (a document, say): 512 MiB.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{512} << 20;

// The error category of the program's own refusals about files.
enum class FileRefusal {
    NotRegular = 1,     // "Not a regular file"
    OtherOwner = 2,     // "The file belongs to another user"
    LinkSwappedIn = 3,  // "The file has been replaced by a link since it was opened"
    ReadOnly = 4,       // "The file is read-only"
};
const std::error_category& file_category();
std::system_error file_refusal(FileRefusal why);

// What a path was when read_whole_file last read it: a symbolic link (and to
// what), or not. Saving consults it (replace_file_atomically): a link that
// was not there when the document was read is not followed.
struct ReadRecord {
    bool was_link = false;
    std::string link_target;
};
std::optional<ReadRecord> read_record(const std::filesystem::path& path);

// The whole file, which must be a regular file (checked on the opened
// descriptor; it is opened without blocking, so a FIFO or a device cannot hold
// the caller) of at most `max_bytes`. Throws std::system_error whose
// code().message() is the system's description ("No such file or directory"),
// "Not a regular file", or "File too large".
std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes = kMaxFileBytes);

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Creates the folder (and its parents) if needed and makes sure it is a real
// folder owned by this user with mode 0700: not a link, nobody else's. Throws
// std::runtime_error otherwise.
void ensure_private_dir(const std::filesystem::path& dir);

// Makes every folder below `dir` 0700 and every file 0600, without following
// links (to a depth of 32 folders), and gives `dir` and those folders a default
// ACL of the owner alone, so what is made in them later is private as well
// (where the file system keeps ACLs). For folders that another program (the web
// view, whose network process writes the page's storage as it ends, after this
// program has gone) fills with the modes of its own choosing.
void make_tree_private(const std::filesystem::path& dir);

}  // namespace vellumo::platform
