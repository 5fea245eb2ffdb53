#include "platform/single_instance.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vellumo::platform {

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kIoTimeoutMs = 2000;

void put_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

std::uint32_t get_u32(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + k])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

bool make_address(const std::filesystem::path& sock, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = sock.string();
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

// Waits for the descriptor to be ready, at most the time left.
bool wait_ready(int fd, short events, int timeout_ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeout_ms);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        if (!wait_ready(fd, POLLOUT, kIoTimeoutMs)) return false;
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_exact(int fd, char* out, std::size_t n) {
    while (n) {
        if (!wait_ready(fd, POLLIN, kIoTimeoutMs)) return false;
        const ssize_t r = ::recv(fd, out, n, 0);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        if (r == 0) return false;
        out += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Sends the hand-over and waits for the acknowledgement.
bool hand_over(const std::filesystem::path& sock, const Handover& mine) {
    sockaddr_un addr;
    if (!make_address(sock, addr)) return false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
    const std::string body = encode_handover(mine);
    std::string frame;
    put_u32(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    if (!write_all(fd.get(), frame)) return false;
    char ack = 0;
    return read_exact(fd.get(), &ack, 1) && ack == 1;
}

}  // namespace

std::string encode_handover(const Handover& h) {
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(h.cwd.size()));
    out += h.cwd;
    for (const auto& a : h.args) {
        put_u32(out, static_cast<std::uint32_t>(a.size()));
        out += a;
    }
    return out;
}

std::optional<Handover> decode_handover(std::string_view body) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (at < body.size()) {
        if (body.size() - at < 4) return std::nullopt;
        const std::size_t n = get_u32(body, at);
        at += 4;
        if (n > body.size() - at) return std::nullopt;
        texts.emplace_back(body.substr(at, n));
        at += n;
    }
    if (texts.empty()) return std::nullopt;
    Handover h;
    h.cwd = std::move(texts.front());
    h.args.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
    return h;
}

SingleInstance SingleInstance::acquire(const std::filesystem::path& dir, const Handover& mine,
                                       std::chrono::milliseconds connect_patience) {
    SingleInstance si;
    try {
        ensure_private_dir(dir);
    } catch (const std::exception&) {
        return si;  // no safe place for the socket: run alone
    }
    const auto lock_path = dir / "instance.lock";
    const auto sock_path = dir / "instance.sock";

    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return si;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        // The running instance: a socket left by a crashed run is stale.
        ::unlink(sock_path.c_str());
        sockaddr_un addr;
        Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (listener && make_address(sock_path, addr) &&
            ::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(listener.get(), 16) == 0) {
            ::chmod(sock_path.c_str(), 0600);
            si.listener_ = std::move(listener);
            si.outcome_ = Outcome::Primary;
        }
        si.lock_ = std::move(lock);
        return si;
    }

    // Someone else runs; it may still be setting up its socket.
    const auto deadline = std::chrono::steady_clock::now() + connect_patience;
    do {
        if (hand_over(sock_path, mine)) {
            si.outcome_ = Outcome::HandedOver;
            return si;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return si;
}

std::optional<Handover> SingleInstance::accept_one() {
    Fd conn(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) return std::nullopt;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(conn.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid())
        return std::nullopt;
    char head[4];
    if (!read_exact(conn.get(), head, 4)) return std::nullopt;
    const std::size_t n = get_u32(std::string_view(head, 4), 0);
    if (n > kMaxMessage) return std::nullopt;
    std::string body(n, '\0');
    if (!read_exact(conn.get(), body.data(), n)) return std::nullopt;
    auto h = decode_handover(body);
    if (h) {
        const char ack = 1;
        write_all(conn.get(), std::string_view(&ack, 1));
    }
    return h;
}

}  // namespace vellumo::platform
