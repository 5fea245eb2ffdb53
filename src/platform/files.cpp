#include "platform/files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vellumo::platform {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

const std::error_category& file_category() {
    struct Category : std::error_category {
        const char* name() const noexcept override { return "vellumo.files"; }
        std::string message(int) const override { return "Not a regular file"; }
    };
    static const Category category;
    return category;
}

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO does not wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) throw std::system_error(errno, std::generic_category());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw std::system_error(errno, std::generic_category());
    if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category());
    if (!S_ISREG(st.st_mode)) throw std::system_error(1, file_category());
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw std::system_error(EFBIG, std::generic_category());
    std::vector<std::uint8_t> out;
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
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) throw std::system_error(EFBIG, std::generic_category());
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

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

}  // namespace vellumo::platform
