#include "platform/atomic_file.hpp"

#include "platform/files.hpp"
#include "platform/random.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <system_error>

namespace vellumo::platform {

namespace {

[[noreturn]] void fail(int err) {
    throw std::system_error(err, std::generic_category());
}

mode_t default_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Removes the temporary file unless it has been renamed into place.
class TempFile {
public:
    explicit TempFile(std::filesystem::path p) : path_(std::move(p)) {}
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
};

constexpr std::string_view kTempPrefix = ".vellumo-";
constexpr std::string_view kTempTail = ".tmp";
constexpr std::size_t kTempHex = 16;

bool is_hex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// ".vellumo-{16 hex digits}.tmp", the temporary files this module makes, and
// ".{name}.{16 hex digits}.tmp", those of earlier versions.
bool is_our_temporary(std::string_view n) {
    if (n.size() < 1 + 1 + 1 + kTempHex + kTempTail.size() || n.front() != '.' || !n.ends_with(kTempTail)) return false;
    const std::string_view hex = n.substr(n.size() - kTempTail.size() - kTempHex, kTempHex);
    if (!is_hex(hex)) return false;
    if (n.size() == kTempPrefix.size() + kTempHex + kTempTail.size() && n.starts_with(kTempPrefix)) return true;
    return n[n.size() - kTempTail.size() - kTempHex - 1] == '.';
}

}  // namespace

int remove_stale_temporaries(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (!is_our_temporary(name)) continue;
        const auto path = folder / std::string(name);
        // Only plain files of this user, untouched for a while, that no writer holds.
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime < kStaleTemporaryAge.count()) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Still the same file (not replaced since it was opened)?
        struct stat again {};
        if (::lstat(path.c_str(), &again) != 0 || again.st_ino != st.st_ino || again.st_dev != st.st_dev) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void replace_file_atomically(const std::filesystem::path& given, std::span<const std::uint8_t> bytes,
                             bool replace_read_only) {
    std::filesystem::path path = given;
    // A link is followed only when it was a link, to the same place, when the
    // document was read: one swapped in since then is refused. Its target is
    // read with readlink, one level, never resolved further.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const auto record = read_record(given);
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(given, ec);
        if (ec) fail(ec.value());
        if (record && (!record->was_link || record->link_target != target.string()))
            throw file_refusal(FileRefusal::LinkSwappedIn);
        path = target.is_absolute() ? target : given.parent_path() / target;
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) throw file_refusal(FileRefusal::LinkSwappedIn);
    }
    struct stat old {};
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) fail(EISDIR);
    // Only a regular file is replaced: a rename over a FIFO, a socket or a
    // device node (a save as root over /dev/zero) would put a document where
    // something else stood.
    if (exists && !S_ISREG(old.st_mode)) throw file_refusal(FileRefusal::NotRegular);
    // Another user's file is never replaced.
    if (exists && old.st_uid != ::geteuid()) throw file_refusal(FileRefusal::OtherOwner);
    // (The owner's permission bits, not access(): root may write anything.)
    if (exists && !(old.st_mode & S_IWUSR) && !replace_read_only) throw file_refusal(FileRefusal::ReadOnly);
    const mode_t mode = exists ? (old.st_mode & 07777) : default_file_mode();

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Short and of one length whatever the file's name, so that any name the
    // file system takes can be saved.
    const std::filesystem::path temp =
        folder / (std::string(kTempPrefix) + random_hex(kTempHex / 2) + std::string(kTempTail));
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd && (errno == EACCES || errno == EPERM) && exists) {
        // The folder takes no new files but the file itself may be writable: the
        // only way left is to rewrite it in place.
        Fd in_place(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!in_place) fail(errno);
        struct stat now {};
        if (::fstat(in_place.get(), &now) != 0) fail(errno);
        if (!S_ISREG(now.st_mode)) throw file_refusal(FileRefusal::NotRegular);
        if (now.st_uid != ::geteuid()) throw file_refusal(FileRefusal::OtherOwner);
        if (::ftruncate(in_place.get(), 0) != 0) fail(errno);
        write_all(in_place.get(), bytes);
        if (::fsync(in_place.get()) != 0) fail(errno);
        return;
    }
    if (!fd) fail(errno);
    TempFile guard(temp);
    // Held until the descriptor closes: a lock nobody holds marks a temporary
    // file left by a write that was killed.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    remove_stale_temporaries(folder);
    write_all(fd.get(), bytes);
    if (::fsync(fd.get()) != 0) fail(errno);
    if (::fchmod(fd.get(), mode) != 0) fail(errno);
    if (::close(fd.release()) != 0) fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
    guard.keep();
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
}

}  // namespace vellumo::platform
