/*
 * Lets one process per lock folder run as the primary and passes the working folder and arguments
 * of a later launch to it over a Unix socket. acquire tries the lock first and otherwise repeats
 * hand_over until the message is taken, the lock comes free or the patience ends. On the other
 * side the thread of HandoverListener polls the socket, accept_one reads and acknowledges a
 * message, and deliver_ receives it. The flock, not the socket file, decides who is primary.
 */
#include "platform/single_instance.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vellumo::platform {

namespace {

// Largest body accept_one takes, 1 << 20 = 1,048,576 bytes; a greater announced length is refused
// before memory is set aside for it.
constexpr std::size_t kMaxMessage = 1 << 20;

// Highest byte first: 258 is appended as the bytes 0, 0, 1, 2.
void put_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

std::uint32_t get_u32(std::string_view s, std::size_t at) {
    // The step through unsigned char keeps a byte such as 0x80 at 128; a signed char would widen
    // to 0xFFFFFF80 and spoil the bytes it is combined with.
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + k])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

bool make_address(const std::filesystem::path& sock, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = sock.string();
    // Equal length is refused too, because the closing NUL copied below needs one byte of
    // sun_path.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, since poll takes a negative time as no limit; with 0 it looks once and
    // returns.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the descriptor to be ready, at most until the deadline.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        // The time left is worked out again after a signal, so interruptions do not lengthen the
        // wait.
        const int r = ::poll(&p, 1, ms_left(deadline));
        // An error or hang-up on the descriptor also counts as ready; the send or recv that
        // follows reports it.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool write_all(int fd, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        if (!wait_ready(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE; MSG_DONTWAIT
        // leaves the waiting to wait_ready, so a full buffer cannot hold the call past the
        // deadline.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads exactly n bytes; the deadline holds for all of them together.
bool read_exact(int fd, char* out, std::size_t n, Clock::time_point deadline) {
    while (n) {
        if (!wait_ready(fd, POLLIN, deadline)) return false;
        const ssize_t r = ::recv(fd, out, n, MSG_DONTWAIT);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        // The peer closed the connection before n bytes had come.
        if (r == 0) return false;
        out += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

enum class Sent { Accepted, NotAccepted, LockFreed };

// Sends the hand-over and waits for the acknowledgement for as long as the
// running instance holds the lock. When the lock comes free meanwhile, this
// process holds it (LockFreed).
Sent hand_over(const std::filesystem::path& sock, const Handover& mine, int lock_fd) {
    sockaddr_un addr;
    if (!make_address(sock, addr)) return Sent::NotAccepted;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return Sent::NotAccepted;
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Sent::NotAccepted;
    const std::string body = encode_handover(mine);
    std::string frame;
    put_u32(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    // The receiver reads on a thread of its own; its deadline bounds how long it
    // takes the message, so the same bound is enough for sending it.
    if (!write_all(fd.get(), frame, Clock::now() + kMessageDeadline)) return Sent::NotAccepted;
    // Waits in slices of 200 ms and tries the lock after a slice without an answer: the primary
    // keeps it for as long as it lives, so getting it means that instance has ended and no
    // acknowledgement will follow.
    for (;;) {
        char ack = 0;
        pollfd p{fd.get(), POLLIN, 0};
        const int r = ::poll(&p, 1, 200);
        if (r < 0 && errno != EINTR) return Sent::NotAccepted;
        if (r > 0) {
            const ssize_t n = ::recv(fd.get(), &ack, 1, MSG_DONTWAIT);
            if (n == 1) return ack == 1 ? Sent::Accepted : Sent::NotAccepted;
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) return Sent::NotAccepted;
            continue;
        }
        // Still waiting: is the instance alive?
        if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) return Sent::LockFreed;
    }
}

}  // namespace

// The working folder is written even when empty, so a body has at least four bytes. "/a" with the
// single argument "x" gives 4 + 2 + 4 + 1 = 11 bytes.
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
        // Compared with what remains instead of adding at + n; at never passes body.size(), so the
        // subtraction cannot wrap.
        if (n > body.size() - at) return std::nullopt;
        texts.emplace_back(body.substr(at, n));
        at += n;
    }
    // An empty body lacks even the working folder. A body with one text is valid and gives no
    // arguments.
    if (texts.empty()) return std::nullopt;
    Handover h;
    h.cwd = std::move(texts.front());
    h.args.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
    return h;
}

// The caller must hold the lock: without it the unlink would take the socket name away from a
// running instance. When a step up to listen fails, listener_ is left as it was.
bool SingleInstance::listen_at(const std::filesystem::path& sock_path) {
    // The running instance: a socket left by a crashed run is stale.
    ::unlink(sock_path.c_str());
    sockaddr_un addr;
    // Non-blocking, so that accept4 returns an error instead of hanging when a connection reported
    // by poll has gone again.
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener && make_address(sock_path, addr) &&
        ::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(listener.get(), 16) == 0) {
        ::chmod(sock_path.c_str(), 0600);
        listener_ = std::move(listener);
        return true;
    }
    return false;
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
    // Runs only with the flock taken. The lock moves into si, so it stays held as long as the
    // returned object; that is so even when listen_at fails, and the outcome then remains Alone.
    const auto become_primary = [&] {
        if (si.listen_at(sock_path)) si.outcome_ = Outcome::Primary;
        si.lock_ = std::move(lock);
        return std::move(si);
    };
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return become_primary();

    // Someone else runs; it may still be setting up its socket.
    const auto deadline = Clock::now() + connect_patience;
    // Tries at least once, even with no patience. With 2000 ms and refusals that return at once,
    // the 50 ms pauses allow about 40 attempts.
    do {
        switch (hand_over(sock_path, mine, lock.get())) {
        case Sent::Accepted: si.outcome_ = Outcome::HandedOver; return si;
        case Sent::LockFreed: return become_primary();
        case Sent::NotAccepted: break;
        }
        // The primary may have ended between two attempts, and then this launch takes its place
        // without waiting further.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return become_primary();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return si;
}

std::optional<Handover> SingleInstance::accept_one(std::chrono::milliseconds limit) {
    Fd conn(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) return std::nullopt;
    const auto deadline = Clock::now() + limit;
    ucred cred{};
    socklen_t len = sizeof cred;
    // The user is checked before a byte of the message is read.
    if (::getsockopt(conn.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid())
        return std::nullopt;
    char head[4];
    if (!read_exact(conn.get(), head, 4, deadline)) return std::nullopt;
    const std::size_t n = get_u32(std::string_view(head, 4), 0);
    if (n > kMaxMessage) return std::nullopt;
    std::string body(n, '\0');
    if (!read_exact(conn.get(), body.data(), n, deadline)) return std::nullopt;
    auto h = decode_handover(body);
    if (!h) return std::nullopt;
    const char ack = 1;
    // The acknowledgement gets a time limit of its own, since reading may have used up nearly all
    // of the first one.
    if (!write_all(conn.get(), std::string_view(&ack, 1), Clock::now() + kMessageDeadline)) return std::nullopt;
    return h;
}

HandoverListener::HandoverListener(SingleInstance& instance, std::function<void(Handover)> deliver,
                                   std::chrono::milliseconds deadline)
    : instance_(instance), deliver_(std::move(deliver)), deadline_(deadline) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    wake_read_ = Fd(fds[0]);
    wake_write_ = Fd(fds[1]);
    // Started last, when the pipe and the other members it uses are in place.
    thread_ = std::thread([this] {
        for (;;) {
            pollfd p[2] = {{instance_.listen_fd(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before the socket, so no further connection is taken once a stop was asked
            // for.
            if (p[1].revents) return;
            if (p[0].revents & POLLIN)
                if (auto h = instance_.accept_one(deadline_)) deliver_(std::move(*h));
        }
    });
}

// The byte makes wake_read_ readable and ends the poll. The join waits for a hand-over in
// progress, including deliver_, so this must not run on the listener's own thread, which cannot
// join itself.
HandoverListener::~HandoverListener() {
    const char stop = 1;
    while (::write(wake_write_.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    if (thread_.joinable()) thread_.join();
}

}  // namespace vellumo::platform
