// TLS over a TCP socket for the sharing protocol, with OpenSSL 3.
//
// Both sides speak TLS 1.3 or TLS 1.2 (nothing older), no ALPN, no client
// certificates. The host presents its identity (identity.hpp). A client trusts no
// certificate authority: a certificate-verify callback pins the host instead. It
// takes SHA-256 of the leaf certificate's DER, records it as the fingerprint seen,
// and, when a fingerprint is expected, accepts only that one; nothing else of the
// certificate is examined. OpenSSL's checks of the handshake signatures stay, so a
// host must hold the pinned certificate's key. A client connects without an
// expected fingerprint only to pair, where the proofs bind the fingerprint seen.
//
// The handshake runs explicitly, before any byte of the protocol is written, and
// must finish within 10 seconds.
//
// A TlsStream is used by one thread at a time; a LockedStream takes its mutex for
// each single read, write, flush or time-out change, so the host's frame reader and
// writers of one connection can share it.
#pragma once

#include "tls/identity.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace vellumo::share {

inline constexpr std::chrono::seconds kHandshakeTimeout{10};
inline constexpr std::string_view kPinRefusal = "this is not the computer you paired with — its identity has changed";

// What the frame layer reads from and writes to.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to buffer.size() bytes; 0 when the peer has closed in order. Throws
    // std::system_error (a time-out: std::errc::resource_unavailable_try_again or
    // timed_out; a connection that ended without the peer's closing alert:
    // "unexpected end of file").
    virtual std::size_t read_some(std::span<std::uint8_t> buffer) = 0;
    // All of the bytes, then nothing pending. Throws std::system_error.
    virtual void write_all(std::span<const std::uint8_t> bytes) = 0;
    virtual void flush() = 0;
};

// The client's pinning check, shared between its TLS configuration and the caller.
class PinnedServerIdentity {
public:
    explicit PinnedServerIdentity(std::optional<std::string> expected) : expected_(std::move(expected)) {}
    const std::optional<std::string>& expected() const { return expected_; }
    // The fingerprint of the last certificate checked, none before a handshake.
    std::optional<std::string> seen() const;
    // True when the last check refused the certificate.
    bool refused() const;
    // The check itself (called from the handshake): records, then compares.
    bool verify(std::span<const std::uint8_t> leaf_der);

private:
    std::optional<std::string> expected_;
    mutable std::mutex mutex_;
    std::optional<std::string> seen_;
    bool refused_ = false;
};

class TlsConfig {
public:
    // A client configuration for one connection; throws WireError Protocol
    // "TLS configuration failed: {}".
    static TlsConfig client(std::optional<std::string> expected_fingerprint);
    // The host's configuration for a hosting run (shared by its connections).
    static TlsConfig server(const HostIdentity& identity);

    SSL_CTX* get() const { return ctx_.get(); }
    const std::shared_ptr<PinnedServerIdentity>& pin() const { return pin_; }
    bool is_server() const { return server_; }

private:
    std::shared_ptr<SSL_CTX> ctx_;
    std::shared_ptr<PinnedServerIdentity> pin_;
    bool server_ = false;
};

class TlsStream final : public ByteStream {
public:
    // Connects to host:port over TCP and runs the client handshake with the server
    // name "vellumo-host". Each address the name gives is tried in turn, for 5 s at
    // most (within `timeout` in all); IPv6 link-local addresses without a scope are
    // skipped. Throws WireError: Refused "share.err.linkLocal" when only such
    // addresses were given, Refused "share.err.noAnswer" {address} when the last
    // address tried did not answer in time, Io for any other socket failure, Tls
    // for the handshake (the pin's refusal carries kPinRefusal), Io "handshake
    // timed out".
    static std::unique_ptr<TlsStream> connect(const std::string& host, std::uint16_t port, const TlsConfig& config,
                                              std::chrono::milliseconds timeout = kHandshakeTimeout);
    // Runs the server handshake on an accepted socket (taken over, closed with the
    // stream). Throws WireError as connect() does.
    static std::unique_ptr<TlsStream> accept(int socket_fd, const TlsConfig& config,
                                             std::chrono::milliseconds timeout = kHandshakeTimeout);
    ~TlsStream() override;

    std::size_t read_some(std::span<std::uint8_t> buffer) override;
    void write_all(std::span<const std::uint8_t> bytes) override;
    void flush() override {}
    // Bounds each later wait for the peer's bytes (zero: no bound).
    void set_read_timeout(std::chrono::milliseconds timeout);
    // Sends the closing alert.
    void close_notify();
    // Ends the connection after this side's last word: the closing alert, the end of
    // sending, then the peer's bytes read and dropped until it closes, for `linger`
    // at most. Closing with the peer's bytes unread would reset the connection, and a
    // reset can discard the last word before the peer has read it.
    void close_gracefully(std::chrono::milliseconds linger);
    // "TLSv1.3", "TLSv1.2".
    std::string protocol_version() const;
    int fd() const { return fd_; }
    // The peer's address as text ("127.0.0.1:7374", "[::1]:7374").
    std::string peer_address() const;

private:
    TlsStream(SSL* ssl, int fd, std::shared_ptr<SSL_CTX> ctx) : ssl_(ssl), fd_(fd), ctx_(std::move(ctx)) {}
    static std::unique_ptr<TlsStream> handshake(int fd, const TlsConfig& config, bool client,
                                                std::chrono::milliseconds timeout);
    SSL* ssl_;
    int fd_;
    std::shared_ptr<SSL_CTX> ctx_;
};

// One connection's stream behind one mutex.
class LockedStream final : public ByteStream {
public:
    explicit LockedStream(std::unique_ptr<TlsStream> stream) : stream_(std::move(stream)) {}
    std::size_t read_some(std::span<std::uint8_t> buffer) override;
    void write_all(std::span<const std::uint8_t> bytes) override;
    void flush() override;
    void set_read_timeout(std::chrono::milliseconds timeout);
    void close_gracefully(std::chrono::milliseconds linger);

private:
    std::mutex mutex_;
    std::unique_ptr<TlsStream> stream_;
};

}  // namespace vellumo::share
