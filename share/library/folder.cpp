/*
 * Works on the files of one folder through an open directory descriptor, so that each name is
 * looked up in that folder even if its path is moved meanwhile. Names pass through one check that
 * admits a single path component, and links in the last place are not followed. Writers fill a
 * temporary file in the same folder and then rename it over the target, so a reader meets the old
 * contents or the new, never a mixture. Outside a batch, the file is flushed before the rename and
 * the folder after it. Failures are mostly thrown as std::system_error carrying the errno value.
 */
#include "library/folder.hpp"

#include "platform/atomic_file.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vellumo::share {

namespace {

[[noreturn]] void fail(int err) {
    throw std::system_error(err, std::generic_category());
}

// Turns a name into the NUL-terminated string the system calls need, refusing with EINVAL whatever
// is not one plain component: "", "..", and "a/b" all fail before the file system is touched.
std::string cstr(std::string_view name) {
    // A name with a slash or a NUL would reach another folder than ours.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        fail(EINVAL);
    return std::string(name);
}

// Hidden, short and random: never built from the target's name, so a target whose
// name fills what the file system takes can still be written.
std::string temp_name() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = std::string(kTempPrefix);
    // Eight random bytes give 16 digits, the high half of each byte first: 0xa7 adds "a" and then
    // "7".
    for (const std::uint8_t b : platform::random_bytes(8)) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

// Opens an existing file for reading without waiting: a FIFO or a device planted in
// the library would otherwise block the open (and the engine) for ever. Anything
// but a regular file is refused. None when the file is missing.
platform::Fd open_regular(int dir, const std::string& name) {
    platform::Fd f(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!f) {
        if (errno == ENOENT) return platform::Fd();
        fail(errno);
    }
    // The check is made on the open descriptor, not on the name, so the file examined is the one
    // read later even if the name is replaced in between.
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) fail(errno);
    if (!S_ISREG(st.st_mode)) fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Regular files ignore O_NONBLOCK, but clear it all the same for the reads.
    const int flags = ::fcntl(f.get(), F_GETFL);
    if (flags >= 0) ::fcntl(f.get(), F_SETFL, flags & ~O_NONBLOCK);
    return f;
}

std::int64_t mtime_ms_of(const struct stat& st) {
    // Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345. Times before 1970
    // become 0.
    const std::int64_t ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return ms < 0 ? 0 : ms;
}

// Anything that is neither link, folder nor regular file, such as a FIFO or a socket, keeps the
// type a new FolderEntry starts with.
FolderEntry entry_of(std::string name, const struct stat& st) {
    FolderEntry e;
    e.name = std::move(name);
    if (S_ISLNK(st.st_mode))
        e.type = FolderEntry::Type::Link;
    else if (S_ISDIR(st.st_mode))
        e.type = FolderEntry::Type::Folder;
    else if (S_ISREG(st.st_mode))
        e.type = FolderEntry::Type::File;
    e.size = static_cast<std::uint64_t>(st.st_size);
    e.mtime_ms = mtime_ms_of(st);
    return e;
}

// Creates a temporary file exclusively under a fresh random name (another name is
// drawn in the unlikely case that one exists) and stores its name in `temp`.
platform::Fd create_temp(int dir, std::string& temp, mode_t mode = 0644) {
    // Only a name clash is tried again; any other error is thrown at once, and eight clashes in a
    // row end in EEXIST. The umask applies to `mode` here.
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = temp_name();
        platform::Fd fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd) return fd;
        if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
}

// A file that replaces `name` keeps its mode and, where we may, its owner: saving
// through the office must not open up a private document.
void keep_mode_of(int dir, const std::string& name, int fd, mode_t fallback) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100600
        // becomes 0600. Unlike the mode given at creation, fchmod is not narrowed by the umask.
        if (::fchmod(fd, st.st_mode & 07777) != 0) fail(errno);
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(fd, st.st_uid, st.st_gid);
        return;
    }
    if (::fchmod(fd, fallback) != 0) fail(errno);
}

// The flush comes before the caller's rename, since otherwise a crash could leave the final name
// on contents that never reached the disk. The descriptor is released first, so that a failed
// close is not followed by a second one.
void finish(platform::Fd& fd) {
    if (::fsync(fd.get()) != 0) fail(errno);
    if (::close(fd.release()) != 0) fail(errno);
}

}  // namespace

// Links in this path are followed, unlike in sub(), so the starting folder may itself be reached
// through one.
LibraryDir LibraryDir::open_path(const std::filesystem::path& path) {
    platform::Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) fail(errno);
    return LibraryDir(std::move(fd));
}

LibraryDir LibraryDir::sub(std::string_view name, bool create, mode_t mode) const {
    const std::string n = cstr(name);
    // A name that exists already is accepted here, whatever it is; the open below then refuses it
    // unless it is a real folder.
    if (create && ::mkdirat(fd(), n.c_str(), mode) != 0 && errno != EEXIST) fail(errno);
    platform::Fd sub(::openat(fd(), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub) {
        // Kept because the fstatat below may overwrite errno.
        const int err = errno;
        // O_DIRECTORY answers a link and a file alike; tell the link apart.
        struct stat st {};
        if (err == ENOTDIR && ::fstatat(fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            fail(ELOOP);
        fail(err);
    }
    return LibraryDir(std::move(sub));
}

// Descends one component at a time, so that sub() refuses a link or ".." at every level, not just
// the last. For "a/b" it opens "a", moves `start` to 2, opens "b" and stops at 4. An empty path
// gives this same folder; a leading or doubled slash makes an empty component and fails with
// EINVAL, while one trailing slash is harmless.
LibraryDir LibraryDir::walk(std::string_view relative, bool create) const {
    platform::Fd copy(::fcntl(fd(), F_DUPFD_CLOEXEC, 0));
    if (!copy) fail(errno);
    LibraryDir at{std::move(copy)};
    std::size_t start = 0;
    while (start < relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? relative.size() : slash;
        at = at.sub(relative.substr(start, end - start), create);
        start = end + 1;
    }
    return at;
}

std::optional<Bytes> LibraryDir::read_file(std::string_view name) const {
    const std::string n = cstr(name);
    platform::Fd f = open_regular(fd(), n);
    if (!f) return std::nullopt;
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) fail(errno);
    Bytes out;
    // The size is only a hint for the allocation: the loop reads to the end of the file, even if
    // it has grown or shrunk since. An empty file gives empty bytes, a missing one none.
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n2 = ::read(f.get(), buf, sizeof buf);
        if (n2 < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n2 == 0) break;
        out.insert(out.end(), buf, buf + n2);
    }
    return out;
}

// Flushes the folder's entries, such as renames, not the contents of the files in it.
void LibraryDir::sync() const {
    if (::fsync(fd()) != 0) fail(errno);
}

// Replaces `name` or creates it. A given temporary name must not be used by two writers at once,
// as each begins by unlinking it. With `batch` neither the file nor the folder is flushed here, so
// the write may not survive a crash right after the return.
void LibraryDir::write_file(std::string_view name, std::span<const std::uint8_t> bytes, mode_t mode,
                            std::string_view temp_given, bool batch) const {
    const std::string n = cstr(name);
    std::string temp;
    platform::Fd f;
    if (temp_given.empty()) {
        f = create_temp(fd(), temp, mode);
    } else {
        temp = cstr(temp_given);
        ::unlinkat(fd(), temp.c_str(), 0);  // a stale one of ours (unlinkat never follows)
        f = platform::Fd(::openat(fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!f) fail(errno);
    }
    try {
        // Done while the file is still empty, so that a private document's bytes are not written
        // under the wider creation mode.
        keep_mode_of(fd(), n, f.get(), mode);
        platform::write_all(f.get(), bytes);
    } catch (...) {
        ::unlinkat(fd(), temp.c_str(), 0);
        throw;
    }
    if (batch) {
        if (::close(f.release()) != 0) fail(errno);
    } else {
        finish(f);
    }
    if (::renameat(fd(), temp.c_str(), fd(), n.c_str()) != 0) fail(errno);
    if (!batch) sync();
}

// Creates `name` only if nothing has it, and returns false otherwise. The name is not tested
// beforehand: the whole file is written first, and the rename decides.
bool LibraryDir::write_new_file(std::string_view name, std::span<const std::uint8_t> bytes) const {
    const std::string n = cstr(name);
    std::string temp;
    platform::Fd f = create_temp(fd(), temp);
    try {
        platform::write_all(f.get(), bytes);
        finish(f);
    } catch (...) {
        ::unlinkat(fd(), temp.c_str(), 0);
        throw;
    }
    // RENAME_NOREPLACE tests and renames in one step, so of two writers racing for a name just one
    // succeeds and neither overwrites the other.
    if (::renameat2(fd(), temp.c_str(), fd(), n.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        ::unlinkat(fd(), temp.c_str(), 0);
        if (err == EEXIST) return false;
        fail(err);
    }
    if (::fsync(fd()) != 0) fail(errno);
    return true;
}

// Replaces an existing target, and returns false when the source is missing. The new file takes
// `mode` less the umask, not the mode of the source or of the old target.
bool LibraryDir::copy_file_from(const LibraryDir& from, std::string_view name, std::string_view target,
                                mode_t mode) const {
    const std::string src_name = cstr(name);
    const std::string t = cstr(target);
    platform::Fd src = open_regular(from.fd(), src_name);
    if (!src) return false;
    std::string temp;
    platform::Fd out = create_temp(fd(), temp, mode);
    // Removes the temporary file on every throw until the rename has succeeded; after that the
    // name is no longer ours to unlink.
    struct TempGuard {
        int dir;
        const std::string& name;
        bool armed = true;
        ~TempGuard() {
            if (armed) ::unlinkat(dir, name.c_str(), 0);
        }
    } guard{fd(), temp};
    for (;;) {
        // With null offsets the call advances both descriptors' own positions, so each round, and
        // the fallback too, carries on where the last one stopped. One call copies 1 GiB at most;
        // 0 means the end of the source.
        const ssize_t n = ::copy_file_range(src.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail(errno);
            // Fall back to plain reads and writes.
            std::uint8_t buf[1 << 16];
            for (;;) {
                const ssize_t r = ::read(src.get(), buf, sizeof buf);
                if (r < 0) {
                    if (errno == EINTR) continue;
                    fail(errno);
                }
                if (r == 0) break;
                platform::write_all(out.get(), std::span(buf, static_cast<std::size_t>(r)));
            }
            break;
        }
        if (n == 0) break;
    }
    finish(out);
    if (::renameat(fd(), temp.c_str(), fd(), t.c_str()) != 0) fail(errno);
    guard.armed = false;
    if (::fsync(fd()) != 0) fail(errno);
    return true;
}

// None stands for any failure of the lookup, not just a missing name; exists() tells these apart.
// A link is described itself, not its target.
std::optional<FolderEntry> LibraryDir::stat(std::string_view name) const {
    const std::string n = cstr(name);
    struct stat st {};
    if (::fstatat(fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return entry_of(n, st);
}

// True for a dangling link as well, since the link itself holds the name. Errors other than ENOENT
// are thrown rather than taken for absence.
bool LibraryDir::exists(std::string_view name) const {
    const std::string n = cstr(name);
    struct stat st {};
    if (::fstatat(fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT) return false;
    fail(errno);
}

std::size_t LibraryDir::name_max() const {
    const long n = ::fpathconf(fd(), _PC_NAME_MAX);
    // fpathconf gives -1 both for an error and for no fixed limit; 255 serves for either.
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

std::vector<FolderEntry> LibraryDir::list() const {
    // Opened anew rather than duplicated: a duplicate would share its read position with fd(), and
    // a second listing would start where the first had ended.
    platform::Fd copy(::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy) fail(errno);
    DIR* dir = ::fdopendir(copy.get());
    if (!dir) fail(errno);
    // The stream owns the descriptor from here on, and closedir closes it.
    copy.release();
    std::vector<FolderEntry> out;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            FolderEntry e;
            e.name = name;
            out.push_back(std::move(e));
            continue;
        }
        out.push_back(entry_of(name, st));
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) fail(err);
    return out;
}

// Failure is not reported, so a missing name passes quietly. A folder is not removed, and the
// change is not flushed.
void LibraryDir::remove(std::string_view name) const {
    const std::string n = cstr(name);
    ::unlinkat(fd(), n.c_str(), 0);
}

// An existing target file is replaced. The flush makes the new name last through a crash.
void LibraryDir::rename(std::string_view name, std::string_view target) const {
    const std::string n = cstr(name);
    const std::string t = cstr(target);
    if (::renameat(fd(), n.c_str(), fd(), t.c_str()) != 0) fail(errno);
    if (::fsync(fd()) != 0) fail(errno);
}

}  // namespace vellumo::share
