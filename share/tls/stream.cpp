/*
 * Carries TLS 1.2 or 1.3 over TCP sockets. Dialling and accepting both end in one handshake
 * routine, which owns the descriptor from its first line, works against a deadline and returns a
 * blocking stream. A client's trust rests on a fingerprint pin: OpenSSL's verify callback asks it,
 * and the handshake then asks the pin whether it refused, to choose the error. Setup failures are
 * thrown as WireError, later read and write failures as std::system_error. The locked wrapper puts
 * one mutex around a stream's calls.
 */
#include "tls/stream.hpp"
#include "tls/openssl_error.hpp"

#include "protocol/said.hpp"
#include "protocol/wire_error.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace vellumo::share {

namespace {

using Clock = std::chrono::steady_clock;

// How long one address is given to answer a connection.
constexpr std::chrono::seconds kConnectTimeout{5};

// "1.2.3.4:5", "[fe80::1%2]:5"; empty for another family.
std::string address_text(const sockaddr* addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(a->sin_port));
    }
    if (addr->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        std::string scope = a->sin6_scope_id ? "%" + std::to_string(a->sin6_scope_id) : "";
        return "[" + std::string(text) + scope + "]:" + std::to_string(ntohs(a->sin6_port));
    }
    return {};
}

// An IPv6 link-local address without a scope cannot be dialled.
bool undialable(const addrinfo* a) {
    if (a->ai_family != AF_INET6) return false;
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
    // Such addresses repeat on every interface, so without a scope the system cannot tell which
    // link is meant.
    return IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && v6->sin6_scope_id == 0;
}

[[noreturn]] void unexpected_eof() {
    throw std::system_error(std::make_error_code(std::errc::connection_reset), "unexpected end of file");
}

// A write to a peer that has gone must fail with EPIPE, not end the process.
void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        // Only the default action is replaced; a handler the program has installed stays. The
        // check runs once per process.
        if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    });
}

// Stands in for OpenSSL's own chain verification, so issuer, dates and host name are not examined
// here: the pin alone decides. The leaf is borrowed from the store context, while the DER buffer
// is ours to free. Returning 0 fails the verification.
int verify_leaf(X509_STORE_CTX* store, void* arg) {
    auto* pin = static_cast<PinnedServerIdentity*>(arg);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!leaf) return 0;
    unsigned char* der = nullptr;
    const int n = i2d_X509(leaf, &der);
    if (n <= 0) return 0;
    const bool ok = pin->verify(std::span<const std::uint8_t>(der, static_cast<std::size_t>(n)));
    OPENSSL_free(der);
    if (!ok) X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return ok ? 1 : 0;
}

// The deleter captures `keep`, so the pin lives as long as the context whose callback holds a raw
// pointer to it. A server passes null.
std::shared_ptr<SSL_CTX> new_context(bool server, std::shared_ptr<PinnedServerIdentity> keep) {
    ignore_sigpipe();
    SSL_CTX* raw = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    if (!raw) throw WireError::protocol("TLS configuration failed: " + openssl_error());
    // Wrapped before the version calls, so a throw below still frees the context.
    std::shared_ptr<SSL_CTX> ctx(raw, [keep](SSL_CTX* c) { SSL_CTX_free(c); });
    if (SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(raw, TLS1_3_VERSION) != 1)
        throw WireError::protocol("TLS configuration failed: " + openssl_error());
    // With a blocking socket, a read that meets only a non-application record, such as a session
    // ticket, goes on to the next one instead of returning WANT_READ.
    SSL_CTX_set_mode(raw, SSL_MODE_AUTO_RETRY);
    return ctx;
}

void set_nonblocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

// Waits for the descriptor until the deadline; false when it passed.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Recomputed on each round, so an interrupted poll does not extend the wait. The cast
        // truncates: 0.7 ms left counts as 0, which means the deadline has passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        // Error and hang-up events also count as ready; the caller learns the actual outcome from
        // its next call on the socket.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) throw WireError::io(std::generic_category().message(errno));
    }
}

class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Leaves -1 behind, so the destructor does not close a descriptor that now belongs to someone
    // else.
    int release() { return std::exchange(fd_, -1); }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> PinnedServerIdentity::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

bool PinnedServerIdentity::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

// Without an expected fingerprint every certificate passes and is only recorded for seen(). With
// one, the comparison is exact text, so the expected value must be in the same lower-case hex
// form. Each call overwrites the previous result.
bool PinnedServerIdentity::verify(std::span<const std::uint8_t> leaf_der) {
    const std::string fingerprint = certificate_fingerprint(leaf_der);
    std::lock_guard lock(mutex_);
    seen_ = fingerprint;
    refused_ = expected_ && *expected_ != fingerprint;
    return !refused_;
}

TlsConfig TlsConfig::client(std::optional<std::string> expected_fingerprint) {
    TlsConfig c;
    c.pin_ = std::make_shared<PinnedServerIdentity>(std::move(expected_fingerprint));
    c.ctx_ = new_context(false, c.pin_);
    // SSL_VERIFY_PEER is what makes a refusal binding: under SSL_VERIFY_NONE a client would carry
    // on with the handshake whatever the callback returned.
    SSL_CTX_set_verify(c.ctx_.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(c.ctx_.get(), verify_leaf, c.pin_.get());
    return c;
}

TlsConfig TlsConfig::server(const HostIdentity& identity) {
    TlsConfig c;
    c.server_ = true;
    c.ctx_ = new_context(true, nullptr);
    SSL_CTX* ctx = c.ctx_.get();
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    const unsigned char* p = identity.private_key.data();
    // This decoder detects the key's encoding itself, so key_format is not consulted.
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(identity.private_key.size()));
    const bool ok = key &&
                    SSL_CTX_use_certificate_ASN1(ctx, static_cast<int>(identity.certificate.size()),
                                                 identity.certificate.data()) == 1 &&
                    SSL_CTX_use_PrivateKey(ctx, key) == 1 && SSL_CTX_check_private_key(ctx) == 1;
    // The context holds its own reference by now, so ours is dropped on success and failure alike;
    // a null key is accepted.
    EVP_PKEY_free(key);
    if (!ok) throw WireError::protocol("TLS configuration failed: " + openssl_error());
    return c;
}

std::unique_ptr<TlsStream> TlsStream::handshake(int fd, const TlsConfig& config, bool client,
                                                std::chrono::milliseconds timeout) {
    // From here the descriptor is closed on every failure, so callers must not close it
    // themselves.
    FdGuard guard(fd);
    // SSL_get_error looks at the thread's queue, so an old entry could make a mere WANT_READ look
    // like a failure.
    ERR_clear_error();
    SSL* ssl = SSL_new(config.get());
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        throw WireError::tls(openssl_error());
    }
    std::unique_ptr<TlsStream> stream(new TlsStream(ssl, guard.release(), std::shared_ptr<SSL_CTX>()));
    // Keep the configuration (and the pin its callback uses) alive with the stream.
    SSL_CTX_up_ref(config.get());
    // This deleter gives back the reference taken just above. The config object may therefore be
    // destroyed while the stream lives on; for a server the captured pin is null.
    stream->ctx_ = std::shared_ptr<SSL_CTX>(config.get(), [pin = config.pin()](SSL_CTX* c) { SSL_CTX_free(c); });
    if (client) SSL_set_tlsext_host_name(ssl, std::string(kHostName).c_str());
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    const auto deadline = Clock::now() + timeout;
    // Non-blocking, so that every wait goes through wait_for with the one deadline: a peer sending
    // a byte at a time cannot stretch the handshake.
    set_nonblocking(fd, true);
    for (;;) {
        const int r = client ? SSL_connect(ssl) : SSL_accept(ssl);
        if (r == 1) break;
        const int err = SSL_get_error(ssl, r);
        // Either call may need either direction, so the wanted event follows the error and not the
        // role.
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            if (!wait_for(fd, err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                throw WireError::io("the TLS handshake timed out");
            continue;
        }
        // Asked before the general cases, because a refused pin otherwise surfaces as an ordinary
        // certificate failure and the caller would lose the specific refusal text.
        if (config.pin() && config.pin()->refused()) {
            ERR_clear_error();
            throw WireError::tls(std::string(kPinRefusal));
        }
        // With OpenSSL's queue empty the cause lies in the socket: errno if set, otherwise the
        // peer's closing.
        if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
            throw WireError::io(errno ? std::generic_category().message(errno) : std::string("unexpected end of file"));
        throw WireError::tls(openssl_error());
    }
    // Blocking again, which the later calls depend on: SO_RCVTIMEO has no effect on a non-blocking
    // socket, and write_all treats a WANT_WRITE as a broken pipe.
    set_nonblocking(fd, false);
    return stream;
}

// Tries the addresses in the resolver's order. The first one to accept TCP is final: if its TLS
// handshake fails, that error is thrown and no further address is tried.
std::unique_ptr<TlsStream> TlsStream::connect(const std::string& host, std::uint16_t port, const TlsConfig& config,
                                              std::chrono::milliseconds timeout) {
    // Set before the name lookup, so time spent there shortens what is left for connecting and the
    // handshake.
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw WireError::io(::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    std::string last = "no address";
    bool dialled = false;
    std::optional<std::string> no_answer;  // the last address tried, when it did not answer
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (undialable(a)) continue;
        dialled = true;
        // Only the last address tried decides the message: if the first stays silent and the
        // second refuses the connection, the caller gets the second's system error.
        no_answer.reset();
        FdGuard fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (fd.get() < 0) {
            last = std::generic_category().message(errno);
            continue;
        }
        set_nonblocking(fd.get(), true);
        // A non-blocking connect normally reports EINPROGRESS and finishes in the background;
        // POLLOUT marks its end.
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            last = std::generic_category().message(errno);
            continue;
        }
        // Whichever limit comes first: with 8 seconds in all and two silent addresses, the first
        // takes 5 and the second about 3.
        if (!wait_for(fd.get(), POLLOUT, std::min(deadline, Clock::now() + kConnectTimeout))) {
            no_answer = address_text(a->ai_addr);
            continue;
        }
        // Writable says only that the attempt has ended; SO_ERROR says whether it succeeded.
        int so_error = 0;
        socklen_t len = sizeof so_error;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &so_error, &len);
        if (so_error != 0) {
            last = std::generic_category().message(so_error);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The guard lets go because handshake takes ownership. A spent deadline is raised to 1 ms,
        // so the timeout passed is never zero or negative.
        return handshake(fd.release(), config, true, std::max(left, std::chrono::milliseconds(1)));
    }
    // Reached with dialled still false when every address found was skipped as undialable.
    if (!dialled)
        throw WireError::refused(
            "that computer only offered a link-local IPv6 address, which cannot be dialled from here. Check that "
            "both computers are on the same network, and that the host's network has IPv4 enabled.",
            said("share.err.linkLocal"));
    if (no_answer)
        throw WireError::refused(*no_answer + " did not answer within " + std::to_string(kConnectTimeout.count()) +
                                     "s. The computer may be switched off, or a firewall may be blocking it.",
                                 said_with_str(said("share.err.noAnswer"), "address", *no_answer));
    throw WireError::io(last);
}

std::unique_ptr<TlsStream> TlsStream::accept(int socket_fd, const TlsConfig& config,
                                             std::chrono::milliseconds timeout) {
    return handshake(socket_fd, config, false, timeout);
}

TlsStream::~TlsStream() {
    // Freed before the close because the session still refers to the descriptor. SSL_set_fd leaves
    // closing to the caller, so the descriptor is closed once. No close_notify is sent here.
    SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
}

// For a non-empty buffer, 0 means the peer ended the session with close_notify. A connection that
// merely drops throws connection_reset, so truncated data is never mistaken for a proper end.
std::size_t TlsStream::read_some(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return 0;
    ERR_clear_error();
    std::size_t got = 0;
    // Cleared so that a non-zero errno after the call belongs to this read.
    errno = 0;
    if (SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got) == 1) return got;
    const int err = SSL_get_error(ssl_, 0);
    switch (err) {
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        // An expired SO_RCVTIMEO makes recv fail with EAGAIN, which OpenSSL reports as a retry; on
        // this blocking socket that means a timeout.
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "read timed out");
        case SSL_ERROR_SYSCALL:
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "read timed out");
            if (errno != 0) throw std::system_error(errno, std::generic_category());
            unexpected_eof();
        default:
            // OpenSSL 3 reports a missing close_notify as a library error with this reason, not as
            // a system error; both forms end in the same exception.
            if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
                ERR_clear_error();
                unexpected_eof();
            }
            throw std::system_error(std::make_error_code(std::errc::protocol_error), openssl_error());
    }
}

// Returns only once every byte has been taken; an empty span sends nothing. After a throw the
// caller cannot tell how much went out.
void TlsStream::write_all(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ERR_clear_error();
        errno = 0;
        std::size_t n = 0;
        if (SSL_write_ex(ssl_, bytes.data() + done, bytes.size() - done, &n) == 1) {
            done += n;
            continue;
        }
        const int err = SSL_get_error(ssl_, 0);
        if (err == SSL_ERROR_SYSCALL && errno != 0) throw std::system_error(errno, std::generic_category());
        throw std::system_error(std::make_error_code(std::errc::broken_pipe), openssl_error());
    }
}

void TlsStream::set_read_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    // 1500 ms becomes 1 second and 500000 microseconds. Zero turns the timeout off, so reads then
    // wait without limit.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        throw std::system_error(errno, std::generic_category());
}

void TlsStream::close_notify() {
    // One call sends our close_notify without waiting for the peer's.
    SSL_shutdown(ssl_);
}

// Says goodbye in TLS, then in TCP, then discards input until the peer closes or the linger runs
// out. Closing a socket with unread input can send a reset, which may cost the peer the last bytes
// it was sent. The descriptor itself stays open until the destructor.
void TlsStream::close_gracefully(std::chrono::milliseconds linger) {
    ERR_clear_error();
    SSL_shutdown(ssl_);  // a peer that has gone already is no matter
    ERR_clear_error();
    if (::shutdown(fd_, SHUT_WR) != 0) return;
    const auto deadline = Clock::now() + linger;
    std::uint8_t scratch[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        // Reads beneath TLS, so the discarded bytes are gone for the session and read_some must
        // not follow. MSG_DONTWAIT keeps a false wake-up from blocking past the deadline.
        const ssize_t got = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got == 0) return;  // the peer has closed
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    }
}

std::string TlsStream::protocol_version() const {
    return SSL_get_version(ssl_);
}

std::string TlsStream::peer_address() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // A socket that is no longer connected gives an empty text.
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    return address_text(reinterpret_cast<const sockaddr*>(&addr));
}

// The lock is held for the whole read, since one TLS session must not be used by two threads at
// once. A waiting read therefore holds up writers until data or the read timeout arrives, and
// set_read_timeout, which needs the same lock, has to be called beforehand.
std::size_t LockedStream::read_some(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    return stream_->read_some(buffer);
}

void LockedStream::write_all(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    stream_->write_all(bytes);
}

void LockedStream::flush() {
    std::lock_guard lock(mutex_);
    stream_->flush();
}

void LockedStream::set_read_timeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    stream_->set_read_timeout(timeout);
}

// Other callers wait for up to the whole linger.
void LockedStream::close_gracefully(std::chrono::milliseconds linger) {
    std::lock_guard lock(mutex_);
    stream_->close_gracefully(linger);
}

}  // namespace vellumo::share
