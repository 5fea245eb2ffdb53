// Small file helpers over POSIX.
//
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellumo::platform {

// The whole file. Throws std::system_error whose what() is the system's
// description ("No such file or directory").
std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path);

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

}  // namespace vellumo::platform
