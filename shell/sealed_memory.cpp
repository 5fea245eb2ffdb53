#include "shell/sealed_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vellumo::shell {

int required_seals() { return F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL; }

int sealed_memory_file(std::span<const std::span<const std::byte>> pieces) {
    const int fd = memfd_create("vellumo-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const auto fail = [fd] {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    };
    off_t total = 0;
    for (auto piece : pieces) total += static_cast<off_t>(piece.size());
    // Sized first, so the pages are not grown write by write.
    if (ftruncate(fd, total) != 0) return fail();
    off_t at = 0;
    for (auto piece : pieces) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = pwrite(fd, piece.data() + done, piece.size() - done, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0 ? (errno = EIO, fail()) : fail();
            done += static_cast<std::size_t>(n);
            at += n;
        }
    }
    if (fcntl(fd, F_ADD_SEALS, required_seals()) != 0) return fail();
    return fd;
}

bool read_sealed(int fd, void* into, std::size_t size) {
    if (fd < 0 || size == 0) return false;
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & required_seals()) != required_seals()) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<std::size_t>(st.st_size) != size) return false;
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vellumo::shell
