/*
 * Opens TLS connections to a host and exchanges framed messages over them, either to pair this
 * computer or to sign in and then send commands. Both openings run the same way: the host's Hello
 * is read and its protocol version checked, one greeting goes out, and one Welcome decides the
 * outcome; the whole attempt may run twice when the host looks busy. After sign-in, commands and
 * news polling share one stream, one read buffer and one broken flag. Replies with id 0 are pushes
 * that raise the news number, while other ids must match the request in flight. A WireError in
 * either path sets the flag, and later commands then fail without touching the socket.
 */
#include "client/office_client.hpp"

#include "pairing/pairing.hpp"

#include <sys/socket.h>

#include <random>
#include <system_error>
#include <thread>

namespace vellumo::share {

namespace {

using Clock = std::chrono::steady_clock;

// Runs before a greeting is written, so a host speaking another protocol version gets neither a
// pairing proof nor credentials from this side.
Hello read_checked_hello(TlsStream& stream) {
    Hello hello = read_hello_frame(stream);
    if (hello.protocol != kProtocolVersion) throw WireError::mismatch(hello.protocol, kProtocolVersion);
    return hello;
}

// A socket read whose receive time-out runs out reports EAGAIN or EWOULDBLOCK rather than
// ETIMEDOUT, so all three codes count as time running out and not as a failed connection.
bool is_time_out(const std::system_error& e) {
    return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::timed_out ||
           e.code() == std::errc::operation_would_block;
}

// The cast truncates: 0.4 ms left becomes 0 ms and is raised to 1. A socket receive time-out of
// zero means waiting without limit, which would outlast the deadline.
std::chrono::milliseconds at_least_1ms(Clock::duration d) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(d), std::chrono::milliseconds(1));
}

// A host that has too many connections waiting for their greeting drops the oldest
// of the busiest address: it says so ("share.err.hostBusy") once its Hello has gone,
// and cuts the TLS handshake short before that. Either is tried once more after a
// short random wait (so that clients dropped together do not come back together).
bool dropped_by_a_busy_host(const WireError& e) {
    // The refusal is told apart by its key, so refusals with other keys are not repeated. For Tls
    // and Io errors one detail each is excluded: a pin refusal would come out the same again, and
    // a handshake that timed out has already cost its full wait. Both are compared by exact text,
    // so the strings here must stay equal to those thrown.
    switch (e.kind()) {
        case WireError::Kind::Refused:
            return e.refusal().key == "share.err.hostBusy";
        case WireError::Kind::Tls:
            return e.detail() != kPinRefusal;
        case WireError::Kind::Io:
            return e.detail() != "the TLS handshake timed out";
        default:
            return false;
    }
}

// The callable may run twice, so it has to build everything it needs afresh, stream included. An
// error from the second run goes to the caller unchanged, whatever its kind. The pause blocks the
// calling thread.
template <typename Attempt>
auto once_more_when_busy(Attempt&& attempt) {
    try {
        return attempt();
    } catch (const WireError& e) {
        if (!dropped_by_a_busy_host(e)) throw;
    }
    // One generator for each thread, seeded once, needs no lock and gives separate clients
    // different waits.
    thread_local std::minstd_rand random(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 600)(random)));
    return attempt();
}

// One complete pairing attempt on a connection of its own. The code itself is not put in the
// greeting: both sides derive a key from the code, the certificate fingerprint and the nonce, and
// exchange proofs made with that key. A host that presents a different fingerprint or does not
// know the code therefore arrives at another proof.
PairingOutcome pair_once(const std::string& host, std::uint16_t port, std::string_view code,
                         std::string_view device_name,
                         const std::function<std::optional<std::string>(const std::string&)>& replaces_for) {
    // No pin is given because the host is not known yet; the configuration records the fingerprint
    // it sees, which is read back below once the Hello has arrived.
    const TlsConfig config = TlsConfig::client(std::nullopt);
    std::unique_ptr<TlsStream> stream = TlsStream::connect(host, port, config);
    stream->set_read_timeout(kClientReadTimeout);
    Hello hello = read_checked_hello(*stream);
    const std::string fingerprint = config.pin()->seen().value_or("");
    // Made anew in each attempt, so a retry does not repeat the proof of the dropped connection.
    const std::string nonce = new_pairing_nonce();
    const PairingKey key = stretch_pairing_code(code, fingerprint, nonce);
    // replaces_for is called here with the fingerprint just seen, once in each attempt that gets
    // this far, so it can be called twice for one pairing.
    write_greeting_frame(*stream,
                         Greeting{greeting::Pair{std::string(device_name), nonce, client_proof(key, fingerprint, nonce),
                                                 replaces_for(fingerprint)}});
    Welcome welcome = read_welcome_frame(*stream);
    if (auto* refused = std::get_if<welcome::Refused>(&welcome))
        throw WireError::refused(refused->reason, refused->said);
    auto* paired = std::get_if<welcome::Paired>(&welcome);
    if (!paired) throw WireError::protocol("the host answered a pairing with a sign-in");
    // Checked before the device token is handed out: a host with a wrong proof leaves the caller
    // with an exception and no token or fingerprint to store.
    if (!proofs_equal(paired->proof, server_proof(key, fingerprint, nonce)))
        throw WireError::refused(
            "the computer that answered could not prove it is the one showing the code \u2014 do not continue on "
            "this network",
            said("share.pair.impostor"));
    return PairingOutcome{fingerprint, std::move(paired->device_token), std::move(hello)};
}

}  // namespace

PairingOutcome pair_with_office(const std::string& host, std::uint16_t port, std::string_view code,
                                std::string_view device_name, const std::optional<std::string>& replaces) {
    // The lambda ignores the fingerprint and gives the same answer for every host. Capturing by
    // reference is fine because the call finishes before this function returns.
    return pair_with_office(host, port, code, device_name,
                            [&](const std::string&) -> std::optional<std::string> { return replaces; });
}

PairingOutcome pair_with_office(const std::string& host, std::uint16_t port, std::string_view code,
                                std::string_view device_name,
                                const std::function<std::optional<std::string>(const std::string&)>& replaces_for) {
    return once_more_when_busy([&] { return pair_once(host, port, code, device_name, replaces_for); });
}

std::unique_ptr<OfficeConnection> OfficeConnection::sign_in(const std::string& host, std::uint16_t port,
                                                            const std::string& fingerprint,
                                                            const std::string& device_token, const std::string& login,
                                                            const std::string& password) {
    return once_more_when_busy([&] { return sign_in_once(host, port, fingerprint, device_token, login, password); });
}

// Pinning the fingerprint makes the connection fail for a different host. Since the Hello is read
// through that connection first, the token, login and password are written only after the pinned
// host has answered.
std::unique_ptr<OfficeConnection> OfficeConnection::sign_in_once(const std::string& host, std::uint16_t port,
                                                                 const std::string& fingerprint,
                                                                 const std::string& device_token,
                                                                 const std::string& login,
                                                                 const std::string& password) {
    const TlsConfig config = TlsConfig::client(fingerprint);
    std::unique_ptr<TlsStream> stream = TlsStream::connect(host, port, config);
    stream->set_read_timeout(kClientReadTimeout);
    Hello hello = read_checked_hello(*stream);
    write_greeting_frame(*stream, Greeting{greeting::Authenticate{device_token, login, password}});
    Welcome welcome = read_welcome_frame(*stream);
    if (auto* refused = std::get_if<welcome::Refused>(&welcome))
        throw WireError::refused(refused->reason, refused->said);
    auto* signed_in = std::get_if<welcome::Authenticated>(&welcome);
    if (!signed_in) throw WireError::protocol("the host answered a sign-in with a pairing");
    return std::make_unique<OfficeConnection>(std::move(stream), std::move(hello), std::move(signed_in->actor));
}

OfficeConnection::OfficeConnection(std::unique_ptr<TlsStream> stream, Hello hello, Actor actor)
    : stream_(std::move(stream)),
      server_(std::move(hello.server)),
      office_(std::move(hello.office)),
      actor_(std::move(actor)) {}

// Builds the error from the server name saved at sign-in, so it needs nothing from the stream and
// works after the connection has failed.
CommandError OfficeConnection::connection_lost_error() const {
    return CommandError{CommandError::Kind::Invalid,
                        said_with_str(said("share.err.connectionLost"), "host", server_),
                        "The connection to " + server_ +
                            " was lost \u2014 the host may have stopped sharing or quit. Connect again from the "
                            "Sharing screen.",
                        {}};
}

std::optional<std::string> OfficeConnection::peer_address() const {
    std::string text = stream_->peer_address();
    if (text.empty()) return std::nullopt;
    return text;
}

void OfficeConnection::note_pushed_news(const ReplyResult& result) {
    // Pushes other than a news batch are passed over. The maximum keeps the number from going
    // back: after 7, a batch with 5 leaves it at 7.
    if (const auto* response = std::get_if<Response>(&result))
        if (const auto* news = std::get_if<resp::NewsBatch>(response))
            news_high_ = std::max(news_high_, news->news.high);
}

// The buffer is asked before the clock, so a reply that is already complete is returned even when
// the deadline has passed, and several frames taken in by one read are served one after the other.
// The remaining time is worked out again on each round, so a host that sends a frame in small
// pieces cannot stretch the wait.
std::optional<Reply> OfficeConnection::next_reply(Clock::time_point deadline) {
    for (;;) {
        if (std::optional<Reply> reply = buffer_.next_reply()) return reply;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return std::nullopt;
        std::size_t got = 0;
        try {
            stream_->set_read_timeout(at_least_1ms(left));
            got = buffer_.fill(*stream_);
        } catch (const std::system_error& e) {
            // Running out of time is an ordinary result and leaves the connection usable; other
            // system errors become Io, so callers need to catch just WireError.
            if (is_time_out(e)) return std::nullopt;
            throw WireError::io(e.what());
        }
        if (got == 0) throw WireError::io("the host closed the connection");
    }
}

// Sends one request and reads until its answer comes, taking in pushes on the way. With request 5
// in flight, a reply with id 0 updates the news number and the wait goes on, id 5 is returned, and
// id 4 ends the connection. A CommandError sent by the host is a normal answer and does not mark
// the connection broken.
std::variant<Response, CommandError> OfficeConnection::office_call(const Command& command) {
    if (broken_) return connection_lost_error();
    const std::uint64_t id = next_request_id_++;
    try {
        write_framed(*stream_, request_frame(id, command));
        for (;;) {
            // A reply is awaited while bytes keep coming: 120 s without one ends it.
            std::optional<Reply> reply = next_reply(Clock::now() + kClientReadTimeout);
            // Treated as a failure rather than a reason to try again: an answer arriving later
            // would carry an old id and be mistaken for a foreign reply by the next call.
            if (!reply) throw WireError::io("the host did not answer for 120 seconds");
            if (reply->id == 0) {
                note_pushed_news(reply->result);
                continue;
            }
            if (reply->id != id)
                throw WireError::protocol("reply " + std::to_string(reply->id) + " does not match request " +
                                          std::to_string(id));
            if (auto* response = std::get_if<Response>(&reply->result)) return std::move(*response);
            return std::get<CommandError>(std::move(reply->result));
        }
    } catch (const WireError& e) {
        // Whatever follows a broken frame or a foreign reply cannot be trusted:
        // the connection is done with.
        broken_ = true;
        // Transport failures tell the user to connect again; protocol failures keep their own
        // text. The difference shows only in this first answer, since later calls stop at the
        // broken check.
        if (e.kind() == WireError::Kind::Io || e.kind() == WireError::Kind::Tls) return connection_lost_error();
        return internal_command_error("the connection to the office failed: " + fmt_wire_error(e));
    }
}

// Handles at most one push in each call and leaves further ones in the buffer for the next. A wait
// that ends without a push is not an error.
std::optional<std::uint64_t> OfficeConnection::poll_office_news(std::chrono::milliseconds wait) {
    try {
        std::optional<Reply> reply = next_reply(Clock::now() + wait);
        if (!reply) return std::nullopt;
        // No request can be outstanding here, because a successful office_call returns only after
        // taking its own answer, so an id other than 0 has nothing to belong to.
        if (reply->id != 0) throw WireError::protocol("an answer nobody asked for: reply " + std::to_string(reply->id));
        note_pushed_news(reply->result);
        return news_high_;
    } catch (const WireError&) {
        broken_ = true;
        throw;
    }
}

}  // namespace vellumo::share
