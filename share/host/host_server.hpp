// The office host: a small blocking TLS server over the office engine.
//
// One listener thread waits (poll) on the bound socket and on a wake-up descriptor,
// and starts one thread per accepted connection; it joins those that have ended
// (every second), and stop() joins the rest. A connection runs TLS
// (the handshake bounded by 10 s), sends the Hello, reads the client's Greeting
// (64 KiB at most) and then either pairs the computer (and ends) or signs a person
// in and serves that person's requests through Engine::execute_for_session,
// pushing {"id":0, news} whenever the engine's news counter has moved on (checked
// every 200 ms).
//
// Limits and time-outs:
//   - a connection is pending from its acceptance until its greeting has been read,
//     which must happen within `handshake_timeout` (30 s) in all: the listener
//     drops it at that deadline, whatever it is still sending;
//   - no newcomer is refused: with `max_unauthenticated` (128) connections
//     pending, the oldest of the address that holds the most is dropped to make
//     room; an address that holds its share (`max_unauthenticated_per_address`, 16)
//     has its own oldest dropped once that has waited 2 s. So connections that
//     never greet, from any set of addresses, cannot keep a paired computer from
//     signing in, and people behind one address can sign in together;
//   - at most kMaxSignedInComputers (64) distinct paired computers signed in (any
//     number of people on one of them);
//   - frames over 64 KiB are read within the frame budget (`frame_budget`, 1 GiB
//     in all, and `frame_budget_per_computer`, 256 MiB, for one computer): a frame
//     waits, unread, until its length fits, and one larger than the computer's
//     share is refused with the over-limit error, so the host's memory for request
//     frames is bounded whatever the clients send, and the others go on;
//   - a partly received frame is cut ("the client announced a message and stopped
//     sending it") after `stalled_frame_timeout` (60 s) without any new byte;
//   - writes time out after 30 s;
//   - at most kArgonAtOnce password checks run at once (pairing/hashing.hpp).
//
// Sign-in throttle: failures are counted per log-in name as sent, in lower case
// (a name with a leading blank is a key of its own), on the paired computer whose
// token came with it; per paired computer; and per peer address. A name on one
// computer is locked from its third failure, a computer or an address (several
// people may share one) from its tenth, for 1, 2, 4, 8, 16 and then 30 s. A
// success clears its keys; entries idle for `throttle_idle` are dropped. Guesses
// from one computer thus slow that computer (and its address) only: the same name
// signs in from any other computer, and one person's typos never lock another
// name out.
//
// A signed-in session keeps the person's creation time from its sign-in: after a
// removal or a suspension, its next request is denied ("share.denied.accountGone")
// and its record removed; a password change leaves it running. When the last
// record of a person goes, that person's markup holds and check-outs are released.
//
// Accept errors that pass (EMFILE, ENFILE, ENOBUFS, ENOMEM: retried after 100 ms;
// ECONNABORTED, EPROTO, EINTR: at once) are retried; any other ends accepting and is
// kept for listener_problem(). A thread that cannot be started closes that one
// connection. stop() wakes the listener through its own descriptor (no wake-up
// connection), then shuts every connection's socket down, so that a read or write
// in progress (TLS handshake, sign-in, a session's poll, a reply being sent) fails
// at once, and joins every connection thread. A request already inside the engine
// is finished first (its reply is not sent); nothing else waits.
//
// A failing connection writes one line "vellumo: connection ended: {}" to the
// standard error stream, in one write; orderly ends (refusal, pairing, the client
// leaving, the stop, a pending connection the host dropped) write nothing. No password, token or document text is ever
// written.
//
// Any thread. Locks: the pairing window's mutex may be held while the engine's is
// taken (a pairing registers the computer), never the other way round; the
// throttle's, the sessions' and the connection counters' mutexes are taken alone.
#pragma once

#include "engine/engine.hpp"
#include "records/summaries.hpp"
#include "tls/identity.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::share {

inline constexpr std::uint16_t kOfficePort = 7374;
inline constexpr std::size_t kMaxSignedInComputers = 64;

struct HostOptions {
    // The host computer's name, sent in every Hello and published.
    std::string server_name;
    // The whole time a connection has from its acceptance until its greeting has
    // been read (TLS, the Hello and the greeting); also each read's time-out then.
    std::chrono::milliseconds handshake_timeout{30000};
    std::size_t max_unauthenticated = 128;
    std::size_t max_unauthenticated_per_address = 16;
    std::chrono::milliseconds stalled_frame_timeout{60000};
    std::chrono::minutes throttle_idle{15};
    // The bytes of request frames over 64 KiB that the host holds at once, in all
    // and for one paired computer (every person on it): a frame is read only once
    // its length fits in what is left; it waits for room (cut after
    // `stalled_frame_timeout`), and one over the computer's share is refused.
    std::size_t frame_budget = std::size_t{1} << 30;
    std::size_t frame_budget_per_computer = (std::size_t{1} << 28) + 4;
    // How often the counted repeats of a connection's failure line are written.
    std::chrono::milliseconds end_lines_every{60000};
};

// Binds a listening TCP socket with SO_REUSEADDR (so a quick restart keeps the
// port). `address`: "0.0.0.0", "127.0.0.1", "::"…; port 0 takes any free port.
// Throws std::system_error.
class Listener {
public:
    static Listener bind(const std::string& address, std::uint16_t port);
    // The application's choice: kOfficePort on every address, else any free port.
    static Listener bind_office_port();
    Listener(Listener&& other) noexcept;
    Listener& operator=(Listener&& other) noexcept;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();
    int fd() const { return fd_; }
    int release();
    std::uint16_t port() const;

private:
    explicit Listener(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct HostState;

class HostServer {
public:
    // Starts the listener thread over `listener`. Throws std::system_error when
    // the thread cannot be started (the listener is closed then).
    static std::unique_ptr<HostServer> start(Listener listener, std::shared_ptr<Engine> engine,
                                             const HostIdentity& identity, HostOptions options);
    // Stops (see stop()).
    ~HostServer();
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    // Stops accepting, ends every connection and waits until all the host's
    // threads have ended (see above): afterwards no thread of the host runs and
    // open_connections() is 0. Idempotent; not to be called from two threads at once.
    void stop();

    std::uint16_t port() const { return port_; }
    const std::string& fingerprint() const;
    // The host computer's name as the Hello carries it (for publish_office_mdns,
    // with port(), fingerprint() and the engine's current_office_name()).
    const std::string& server_name() const;
    const std::shared_ptr<Engine>& engine() const;

    // A new pairing window (a new code, 3 attempts, 300 s), replacing any open one;
    // the code in its shown form "ABCD-EFGH".
    std::string start_pairing_window();
    void end_pairing_window();
    // The time the open window has left; none when there is none, or it has expired
    // or used its attempts.
    std::optional<std::chrono::nanoseconds> pairing_time_left() const;
    // One row per person on one computer: person, then device, byte order.
    std::vector<ConnectedPeer> connected_computers() const;
    // Why the listener stopped accepting on its own, none while it accepts.
    std::optional<std::string> listener_problem() const;
    // Connections whose threads are still running (tests and the status).
    std::size_t open_connections() const;

private:
    HostServer() = default;
    std::shared_ptr<HostState> host_;
    std::uint16_t port_ = 0;
    struct Thread;
    std::unique_ptr<Thread> listener_thread_;
};

}  // namespace vellumo::share
