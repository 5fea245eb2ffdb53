// The client side of an office connection: pairing with a host, signing in, and
// then one office command at a time (office_call) with the host's pushed news
// taken in between (poll_office_news).
//
// An OfficeConnection keeps one read buffer for its whole life: a wait that ends in
// the middle of a frame loses nothing, and the next read goes on from there. A
// reply with an id nobody asked for, a frame over the limit or one that cannot be
// read marks the connection broken, like a failure of the transport: every later
// call answers "share.err.connectionLost" at once, naming the host's server name.
//
// Request ids start at 1 (0 is the host's pushes) and each request takes one, even
// when its write fails. The socket's read time-out is 120 s while a call waits for
// its answer.
//
// Not thread-safe: the caller (the sharing service) keeps a connection behind its
// own lock, so that office_call and poll_office_news never run at once.
#pragma once

#include "frames/frames.hpp"
#include "protocol/actor.hpp"
#include "protocol/command.hpp"
#include "protocol/command_error.hpp"
#include "protocol/envelope.hpp"
#include "protocol/response.hpp"
#include "protocol/wire_error.hpp"
#include "tls/stream.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vellumo::share {

inline constexpr std::chrono::seconds kClientReadTimeout{120};

// What a pairing gives: the host's identity to remember and this computer's token.
struct PairingOutcome {
    std::string fingerprint;
    std::string device_token;
    Hello hello;
};

// Pairs with the host at host:port with the code the host shows. The host's proof
// is checked against the fingerprint this connection saw. Throws WireError:
// Refused (with the host's Said) when the host refuses, Protocol "the host could
// not prove that it knows the code" for a wrong host proof, ProtocolMismatch, Io,
// Tls. A host that dropped the connection while it waited for its greeting (busy,
// or a TLS handshake cut short) is tried once more after a random 100 to 600 ms.
PairingOutcome pair_with_office(const std::string& host, std::uint16_t port, std::string_view code,
                                std::string_view device_name, const std::optional<std::string>& replaces);
// The same, with the registration to retire chosen for the fingerprint this very
// connection sees (the token of an earlier pairing with that host, or none).
PairingOutcome pair_with_office(const std::string& host, std::uint16_t port, std::string_view code,
                                std::string_view device_name,
                                const std::function<std::optional<std::string>(const std::string&)>& replaces_for);

class OfficeConnection {
public:
    // Connects to the host pinned to `fingerprint`, reads its Hello and signs in.
    // Throws WireError as pair_with_office does (Tls kPinRefusal for another host),
    // and is tried once more as it is when the host was busy.
    static std::unique_ptr<OfficeConnection> sign_in(const std::string& host, std::uint16_t port,
                                                     const std::string& fingerprint, const std::string& device_token,
                                                     const std::string& login, const std::string& password);
    // Over an established stream whose Hello and Welcome were read (tests).
    OfficeConnection(std::unique_ptr<TlsStream> stream, Hello hello, Actor actor);

    // The host's answer to one command, or a CommandError: "share.err.connectionLost"
    // for a broken connection, "share.err.internal" for a reply the host got wrong.
    std::variant<Response, CommandError> office_call(const Command& command);
    // Waits up to `wait` for a push: the news number when one came, none when
    // nothing did; throws WireError for a failure (the connection is marked broken).
    std::optional<std::uint64_t> poll_office_news(std::chrono::milliseconds wait);

    const Actor& actor() const { return actor_; }
    const std::string& server() const { return server_; }
    const std::string& office() const { return office_; }
    std::uint64_t news_high() const { return news_high_; }
    bool broken() const { return broken_; }
    // The connection's socket (for socket options, and shutdown from another
    // thread to end a pending read); it stays open while the connection lives.
    int socket_fd() const { return stream_->fd(); }
    // The host's socket address as text, none when the socket cannot tell it.
    std::optional<std::string> peer_address() const;
    CommandError connection_lost_error() const;

private:
    static std::unique_ptr<OfficeConnection> sign_in_once(const std::string& host, std::uint16_t port,
                                                          const std::string& fingerprint,
                                                          const std::string& device_token, const std::string& login,
                                                          const std::string& password);
    // The next whole reply, reading (and keeping what arrives) until `deadline`;
    // none when the time ran out first. Throws WireError.
    std::optional<Reply> next_reply(std::chrono::steady_clock::time_point deadline);
    void note_pushed_news(const ReplyResult& result);

    std::unique_ptr<TlsStream> stream_;
    std::string server_;
    std::string office_;
    Actor actor_;
    std::uint64_t next_request_id_ = 1;
    std::uint64_t news_high_ = 0;
    bool broken_ = false;
    FrameBuffer buffer_;
};

}  // namespace vellumo::share
