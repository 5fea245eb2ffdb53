/*
 * Does the system calls behind the stores' files: a whole-file read, an atomic replacement and a
 * rename of damaged files. A write goes to a temporary file in the target's folder, is flushed,
 * then renamed over the target, and the folder is flushed last. That order is what leaves either
 * the old or the new text after a crash, so its steps must not be swapped.
 */
#include "store/private_file.hpp"

#include "platform/atomic_file.hpp"
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <span>
#include <system_error>

namespace vellumo::share {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int err) {
    throw std::system_error(err, std::generic_category());
}

void sync_folder(const fs::path& folder) {
    platform::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::fsync(dir.get()) != 0) fail(errno);
}

// Creates each missing folder of `folder` with mode 0700 whatever the umask (folders
// that exist keep theirs), then makes sure the last one is a private folder of ours.
void make_private_folder(const fs::path& folder) {
    fs::path so_far;
    for (const auto& part : folder) {
        so_far /= part;
        // chmod follows because the umask can take bits from mkdir's mode; only a folder made here
        // gets it. For "/a/b" the loop tries "/", "/a" and "/a/b".
        if (::mkdir(so_far.c_str(), 0700) == 0) {
            if (::chmod(so_far.c_str(), 0700) != 0) fail(errno);
        } else if (errno != EEXIST) {
            fail(errno);
        }
    }
    platform::ensure_private_dir(folder);
}

}  // namespace

std::optional<std::string> read_file_if_present(const fs::path& path) {
    platform::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // A missing parent folder gives ENOENT too, so a file whose folder was never made reads as
        // absent.
        if (errno == ENOENT) return std::nullopt;
        fail(errno);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void write_private_file(const fs::path& path, std::string_view temp_name, std::string_view text) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    make_private_folder(folder);
    const fs::path temp = folder / temp_name;
    {
        // O_NOFOLLOW makes the open fail on a symbolic link at the temporary name, so the text is
        // not written through it into another file.
        platform::Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) fail(errno);
        // A temporary file left behind by someone else's umask keeps its mode otherwise.
        if (::fchmod(fd.get(), 0600) != 0) fail(errno);
        platform::write_all(fd.get(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (::fsync(fd.get()) != 0) fail(errno);
        // release gives up ownership first, so the destructor does not close the descriptor again,
        // and an error from close still stops the rename.
        if (::close(fd.release()) != 0) fail(errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
    sync_folder(folder);
}

fs::path set_aside_damaged(const fs::path& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    fs::path target = path;
    target += std::string(".damaged-") + stamp;
    // rename would silently replace an existing target, so a free name is sought first: a second
    // file set aside within the same second gets "-2", a third "-3".
    for (int n = 2; fs::exists(target); ++n) {
        target = path;
        target += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) fail(errno);
    return target;
}

}  // namespace vellumo::share
