/*
 * Reads whole files, owns descriptors and keeps folders private. A successful read_whole_file
 * notes whether its path was a link, in a table shared by all threads under one mutex, and
 * read_record hands that note to a later save. The checks on a file to be read are made on the
 * open descriptor, so they hold for the very file whose bytes are returned. make_tree_private
 * likewise walks down from open folders, not from full paths.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

#include <deque>
#include <map>
#include <mutex>

namespace vellumo::platform {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// The codes start at 1 because a std::error_code of value 0 means no error.
const std::error_category& file_category() {
    struct Category : std::error_category {
        const char* name() const noexcept override { return "vellumo.files"; }
        std::string message(int code) const override {
            switch (static_cast<FileRefusal>(code)) {
                case FileRefusal::NotRegular:
                    return "Not a regular file";
                case FileRefusal::OtherOwner:
                    return "The file belongs to another user";
                case FileRefusal::LinkSwappedIn:
                    return "The file has been replaced by a link since it was opened";
                case FileRefusal::ReadOnly:
                    return "The file is read-only";
            }
            return "Refused";
        }
    };
    // One instance for the whole process: error categories are compared by address, so a second
    // one would make equal refusals differ.
    static const Category category;
    return category;
}

std::system_error file_refusal(FileRefusal why) {
    return std::system_error(static_cast<int>(why), file_category());
}

namespace {

// The paths read, newest last; a bounded list (a run reads few documents).
std::mutex reads_mutex;
std::map<std::string, ReadRecord> reads;
std::deque<std::string> read_order;
constexpr std::size_t kReadsKept = 4096;

// lstat looks at the path itself and not at what it leads to, so a link shows as a link. The file
// system is asked before the lock is taken, which keeps a slow disk from holding up other readers.
void note_read(const std::filesystem::path& path) {
    ReadRecord record;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        record.was_link = true;
        std::error_code ec;
        record.link_target = std::filesystem::read_symlink(path, ec).string();
    }
    std::lock_guard lock(reads_mutex);
    const std::string key = path.string();
    // Only a new path joins the queue; reading one again replaces its record but keeps its place.
    // Map and queue thus hold the same keys, and the 4097th path pushes out the one that was added
    // first.
    if (reads.insert_or_assign(key, std::move(record)).second) {
        read_order.push_back(key);
        if (read_order.size() > kReadsKept) {
            reads.erase(read_order.front());
            read_order.pop_front();
        }
    }
}

}  // namespace

// Answers a copy, since the entry may be replaced or dropped once the lock is released. Nothing is
// answered for a path never read or already pushed out.
std::optional<ReadRecord> read_record(const std::filesystem::path& path) {
    std::lock_guard lock(reads_mutex);
    auto it = reads.find(path.string());
    if (it == reads.end()) return std::nullopt;
    return it->second;
}

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO does not wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) throw std::system_error(errno, std::generic_category());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw std::system_error(errno, std::generic_category());
    if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category());
    if (!S_ISREG(st.st_mode)) throw file_refusal(FileRefusal::NotRegular);
    // Refuses a file that is too large before any of it is read; one of exactly max_bytes passes.
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw std::system_error(EFBIG, std::generic_category());
    std::vector<std::uint8_t> out;
    // The size only serves to reserve memory. The loop reads until the end of the file, so one
    // that reports size 0 but has content, as files in /proc do, is read as well.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (n == 0) break;
        // A file that grows while it is read stops at the limit all the same.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes)
            throw std::system_error(EFBIG, std::generic_category());
        out.insert(out.end(), buf, buf + n);
    }
    // Reached only by a complete read: a failed one leaves the path's earlier record as it was.
    note_read(path);
    return out;
}

// The error of create_directories is not looked at; what lstat then finds at the path decides. As
// lstat does not follow links, a link to a folder fails the folder test.
void ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        throw std::runtime_error("cannot create " + dir.string() + ": " + std::generic_category().message(errno));
    if (!S_ISDIR(st.st_mode)) throw std::runtime_error(dir.string() + " is not a folder");
    if (st.st_uid != ::geteuid()) throw std::runtime_error(dir.string() + " belongs to another user");
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + dir.string() + " private");
}

namespace {

// Gives the open folder a default ACL of the owner alone, so what another
// program later makes in it (and in the folders it makes there) is private
// whatever that program's umask. Without ACLs on the file system, nothing changes.
void keep_new_entries_private(int dir) {
    // These entries give the owner everything, and the group and others nothing.
    acl_t acl = ::acl_from_text("u::rwx,g::---,o::---");
    if (!acl) return;
    // acl_set_file takes a path, and libacl's call for descriptors sets no default ACL. The /proc
    // entry leads to the folder already open, even if its name has since come to mean another.
    const std::string self = "/proc/self/fd/" + std::to_string(dir);
    ::acl_set_file(self.c_str(), ACL_TYPE_DEFAULT, acl);
    ::acl_free(acl);
}

// Works on the folder open as `dir`, which stays the caller's to close. Each level keeps its
// descriptors open while it goes deeper, so the depth limit bounds these as well as the recursion.
void make_private_at(int dir, int depth) {
    if (depth > 32) return;
    keep_new_entries_private(dir);
    // fdopendir takes over the descriptor it is given and closedir closes it, hence a duplicate.
    const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Following ".." would climb out of the tree.
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Links, and entries of other users, are left as they are.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) continue;
        if (S_ISREG(st.st_mode)) {
            // Takes away the rights of group and others and keeps the owner's: 0644 becomes 0600,
            // 0755 becomes 0700.
            if ((st.st_mode & 077) != 0) ::fchmodat(dir, name.c_str(), st.st_mode & 0700, 0);
        } else if (S_ISDIR(st.st_mode)) {
            Fd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub) continue;
            ::fchmod(sub.get(), 0700);
            make_private_at(sub.get(), depth + 1);
        }
    }
    ::closedir(d);
}

}  // namespace

// Does its best and reports nothing: a folder that cannot be opened, or a link in its place, is
// passed over.
void make_tree_private(const std::filesystem::path& dir) {
    Fd top(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (top) make_private_at(top.get(), 0);
}

}  // namespace vellumo::platform
