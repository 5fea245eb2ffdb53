/*
 * Checks that reply pieces are joined into one in-memory file that can no longer be changed, and
 * that the reader accepts only a file with the needed seals and exactly the expected size.
 * sealed_memory_file takes the pieces and returns a descriptor the caller must close, or a
 * negative value on failure. read_sealed copies the contents into the caller's buffer or returns
 * false. The later tests cover long input, a process forked during the filling, and an empty
 * reply.
 */
#include "shell/sealed_memory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vellumo::shell {
namespace {

// A view, not a copy: the string must outlive it and stay unchanged.
std::span<const std::byte> bytes_of(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

TEST(SealedMemory, HoldsThePiecesInOrderAndCannotBeChanged) {
    const std::string a = "first piece, ", b(70000, 'x'), c = "last";
    const std::array<std::span<const std::byte>, 3> pieces{bytes_of(a), bytes_of(b), bytes_of(c)};
    const int fd = sealed_memory_file(pieces);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::size_t size = a.size() + b.size() + c.size();
    // Masked, so seals beyond the required ones do not fail the test.
    EXPECT_EQ(fcntl(fd, F_GET_SEALS) & required_seals(), required_seals());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);

    // Neither written, shrunk, grown, mapped shared for writing, nor unsealed.
    EXPECT_EQ(pwrite(fd, "y", 1, 0), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(ftruncate(fd, 1), 0);
    EXPECT_NE(ftruncate(fd, static_cast<off_t>(size) * 2), 0);
    // The write seal forbids a shared writable mapping, which would be a way around the refused
    // pwrite.
    EXPECT_EQ(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_FUTURE_WRITE), -1);  // sealed against further seals

    std::string read(size, '\0');
    ASSERT_TRUE(read_sealed(fd, read.data(), size));
    EXPECT_EQ(read, a + b + c);
    close(fd);
}

TEST(SealedMemory, AFileNotSealedOrOfAnotherSizeIsNotRead) {
    const std::string text = "some bytes";
    const std::array<std::span<const std::byte>, 1> pieces{bytes_of(text)};
    const int sealed = sealed_memory_file(pieces);
    ASSERT_GE(sealed, 0);
    // One byte longer than the text, so asking for one byte too many still fits the buffer. The
    // dashes show whether a refused read wrote anything.
    std::string into(text.size() + 1, '-');
    EXPECT_FALSE(read_sealed(sealed, into.data(), text.size() - 1));
    EXPECT_FALSE(read_sealed(sealed, into.data(), text.size() + 1));
    EXPECT_FALSE(read_sealed(sealed, into.data(), 0));
    EXPECT_FALSE(read_sealed(-1, into.data(), text.size()));
    EXPECT_EQ(into, std::string(text.size() + 1, '-'));
    close(sealed);

    // One its sender could still change while it is read is refused, as is one partly sealed.
    const int open_file = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(open_file, 0);
    ASSERT_EQ(write(open_file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_FALSE(read_sealed(open_file, into.data(), text.size()));
    // Growing and writing are now blocked but shrinking is not, so the sender could still cut the
    // file short during a read.
    ASSERT_EQ(fcntl(open_file, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_WRITE), 0);
    EXPECT_FALSE(read_sealed(open_file, into.data(), text.size()));
    // These four seals together are enough, whoever created the file.
    ASSERT_EQ(fcntl(open_file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL), 0);
    EXPECT_TRUE(read_sealed(open_file, into.data(), text.size()));
    EXPECT_EQ(into.substr(0, text.size()), text);
    close(open_file);

    // A plain file, which cannot be sealed at all.
    char path[] = "/tmp/vellumo-sealed-XXXXXX";
    const int plain = mkstemp(path);
    ASSERT_GE(plain, 0);
    // The name goes at once and the file lives on until its descriptor is closed, so nothing is
    // left behind if a check fails.
    unlink(path);
    ASSERT_EQ(write(plain, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_FALSE(read_sealed(plain, into.data(), text.size()));
    close(plain);
}

TEST(SealedMemory, ALongReplyCopiedSideBySideIsWholeAndInOrder) {
    // Pieces of uneven sizes whose edges fall inside the ranges copied side by side.
    std::vector<std::string> texts;
    std::size_t total = 0;
    // The shift binds before the or, so the first piece is 7,340,033 bytes and the odd byte pushes
    // the later edges off round offsets. All five come to 23,072,771 bytes.
    for (std::size_t n : {std::size_t{7} << 20 | 1, std::size_t{10} << 20, std::size_t{3}, std::size_t{5} << 20, std::size_t{4095}}) {
        std::string t(n, '\0');
        // The pattern repeats every 251 bytes, which does not divide a power of two, and starts 7
        // further on in each piece. A block copied to the wrong place therefore shows up.
        for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<char>((i * 31 + texts.size() * 7) % 251);
        total += n;
        texts.push_back(std::move(t));
    }
    std::vector<std::span<const std::byte>> pieces;
    // Taken only after texts is complete, since growing the vector would move the 3-byte string
    // and leave its view dangling.
    for (const auto& t : texts) pieces.push_back(bytes_of(t));
    const int fd = sealed_memory_file(pieces);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), static_cast<off_t>(total));
    std::string read(total, '\0');
    // The lseek above left the file offset at the end, so this read must not depend on it.
    ASSERT_TRUE(read_sealed(fd, read.data(), total));
    std::string expected;
    for (const auto& t : texts) expected += t;
    // Compared inside EXPECT_TRUE so a failure does not print both long strings.
    EXPECT_TRUE(read == expected);
    close(fd);
}

TEST(SealedMemory, AProcessForkedWhileTheFileIsFilledDoesNotStopItsSealing) {
    // The program starts helper processes from other threads at any time: a
    // child forked while the file is being written must not hold it open for writing.
    const std::string text(std::size_t{64} << 20, 'z');
    // 64 MiB makes the filling last long enough for forks to fall into it.
    const std::array<std::span<const std::byte>, 1> pieces{bytes_of(text)};
    std::atomic<bool> stop{false};
    std::thread forker([&] {
        while (!stop) {
            const pid_t child = fork();
            if (child == 0) {
                // For these 200 ms the child keeps the descriptors and mappings it inherited. A
                // shared writable mapping among them would make the kernel refuse the write seal.
                usleep(200000);
                // Leaves without running the test program's exit handlers in the child.
                _exit(0);
            }
            if (child > 0) waitpid(child, nullptr, 0);
        }
    });
    int failures = 0;
    for (int i = 0; i < 4; ++i) {
        const int fd = sealed_memory_file(pieces);
        if (fd < 0) ++failures;
        else close(fd);
    }
    stop = true;
    forker.join();
    EXPECT_EQ(failures, 0);
}

TEST(SealedMemory, AnEmptyReplyMakesAnEmptySealedFile) {
    const int fd = sealed_memory_file({});
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 0);
    char c = 0;
    // Size 0 is refused even for an empty file and a valid buffer, so a caller must handle an
    // empty reply without reading.
    EXPECT_FALSE(read_sealed(fd, &c, 0));
    close(fd);
}

}  // namespace
}  // namespace vellumo::shell
