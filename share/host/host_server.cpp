#include "host/host_server.hpp"

#include "frames/frames.hpp"
#include "office/people.hpp"
#include "pairing/hashing.hpp"
#include "pairing/pairing.hpp"
#include "protocol/wire_error.hpp"
#include "text/conversions.hpp"
#include "text/orderings.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace vellumo::share {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSessionPoll{200};
constexpr std::chrono::seconds kWriteTimeout{30};
// How often the listener joins the threads of connections that have ended.
constexpr std::chrono::milliseconds kJoinEvery{1000};
// Failure lines: how many kinds are told apart in a period (a minute unless the
// options say otherwise).
constexpr std::size_t kEndLinesKept = 64;
// Request frames up to this length are read without the frame budget (a session
// holds at most one of them and a read more).
constexpr std::uint64_t kBudgetFrom = 65536;

[[noreturn]] void fail(int err) {
    throw std::system_error(err, std::generic_category());
}

void set_timeout(int fd, int option, std::chrono::milliseconds t) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(t.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0) fail(errno);
}

// "1.2.3.4:5", "[::1]:5"; and the address alone for the per-address cap.
std::pair<std::string, std::string> peer_of(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return {std::string(text) + ":" + std::to_string(ntohs(a->sin_port)), text};
    }
    if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        return {"[" + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port)), text};
    }
    return {};
}

struct SignInThrottle {
    Clock::time_point locked_until;
    Clock::time_point last_failure;
    std::uint32_t failures = 0;
};

struct SessionRecord {
    std::string display_name;
    std::string computer_name;
    std::optional<std::string> address;
    std::uint32_t connections = 0;
};

using SessionKey = std::pair<std::int64_t, std::int64_t>;  // person id, computer id

// Failures a key may have before it locks: a log-in name on one computer 2; a
// computer (whatever the name) or an address (where several people may share one,
// behind a router) 9.
constexpr std::uint32_t kFreeLoginFailures = 2;
constexpr std::uint32_t kFreeSharedFailures = 9;
const std::string kLoginKey = "login:";
const std::string kComputerKey = "computer:";
const std::string kAddressKey = "address:";

std::chrono::seconds lockout_for(std::uint32_t failures, std::uint32_t free_failures) {
    if (failures <= free_failures) return std::chrono::seconds(0);
    const std::uint32_t exponent = std::min<std::uint32_t>(failures - free_failures - 1, 16);
    return std::chrono::seconds(std::min<std::uint64_t>(std::uint64_t{1} << exponent, 30));
}

}  // namespace

// One connection's thread and the descriptor stop() shuts down to wake it. The
// thread serves a duplicate of the socket and closes `socket` itself, under
// `mutex`, as its last act, so stop() never shuts down a descriptor that has been
// closed and given to something else.
struct ConnectionThread {
    std::thread thread;
    std::mutex mutex;
    int socket = -1;
    std::atomic<bool> finished{false};
    // Dropped by the host before its greeting (past its deadline, or to make room):
    // its end is not reported.
    std::atomic<bool> dropped{false};
    // Dropped to make room once its Hello had begun: the thread tells the client that
    // the host is busy (it looks at this between reads of the greeting) and ends.
    std::atomic<bool> tell_busy{false};
    // The thread has begun its Hello (under `mutex`): from then on a drop to make
    // room is told.
    bool hello_begun = false;

    void shut_down() {
        std::lock_guard lock(mutex);
        if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
    }
    // The host drops the connection before its greeting. A drop to make room
    // (`tell`) of a connection whose Hello has begun is told by its thread; any
    // other is cut at once. Decided under `mutex` against begin_hello(): a client
    // that can have read the Hello is never cut without a word.
    void drop(bool tell) {
        std::lock_guard lock(mutex);
        dropped.store(true);
        if (tell && hello_begun)
            tell_busy.store(true);
        else if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
    }
    // The thread, before it writes its Hello: false when the host has cut it already.
    bool begin_hello() {
        std::lock_guard lock(mutex);
        if (dropped.load()) return false;
        hello_begun = true;
        return true;
    }
    void close_socket() {
        std::lock_guard lock(mutex);
        if (socket >= 0) ::close(socket);
        socket = -1;
    }
};

namespace {
class ConnectionSlot;
}  // namespace

// A connection that has not sent its greeting yet, in the order of acceptance.
struct PendingConnection {
    std::string address;
    Clock::time_point accepted;
    std::shared_ptr<ConnectionThread> thread;
    ConnectionSlot* slot = nullptr;
};

// The host's room for request frames over 64 KiB (HostOptions::frame_budget): a
// session takes a frame's length before reading its body and gives it back once
// the request has been answered.
class FrameBudget {
public:
    FrameBudget(std::size_t total, std::size_t per_computer) : total_(total), per_computer_(per_computer) {}
    // The most one frame may take: a larger one can never fit.
    std::size_t largest() const { return std::min(total_, per_computer_); }
    // Takes `n` bytes for `computer` when they fit now; else waits up to `wait` for
    // room and answers false.
    bool take(std::int64_t computer, std::size_t n, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (fits_locked(computer, n)) {
            used_ += n;
            by_computer_[computer] += n;
            return true;
        }
        room_.wait_for(lock, wait);
        return false;
    }
    void give_back(std::int64_t computer, std::size_t n) {
        {
            std::lock_guard lock(mutex_);
            used_ -= n;
            auto it = by_computer_.find(computer);
            if ((it->second -= n) == 0) by_computer_.erase(it);
        }
        room_.notify_all();
    }

private:
    bool fits_locked(std::int64_t computer, std::size_t n) const {
        const auto it = by_computer_.find(computer);
        const std::size_t mine = it == by_computer_.end() ? 0 : it->second;
        return used_ + n <= total_ && mine + n <= per_computer_;
    }
    std::mutex mutex_;
    std::condition_variable room_;
    std::size_t total_;
    std::size_t per_computer_;
    std::size_t used_ = 0;
    std::map<std::int64_t, std::size_t> by_computer_;
};

// One frame's share of the budget, given back when it goes.
class FrameHold {
public:
    FrameHold(FrameBudget& budget, std::int64_t computer, std::size_t n)
        : budget_(&budget), computer_(computer), n_(n) {}
    FrameHold(FrameHold&& o) noexcept : budget_(std::exchange(o.budget_, nullptr)), computer_(o.computer_), n_(o.n_) {}
    FrameHold& operator=(FrameHold&&) = delete;
    FrameHold(const FrameHold&) = delete;
    ~FrameHold() {
        if (budget_) budget_->give_back(computer_, n_);
    }

private:
    FrameBudget* budget_;
    std::int64_t computer_;
    std::size_t n_;
};

struct HostState {
    std::shared_ptr<Engine> engine;
    HostOptions options;
    HostIdentity identity;
    TlsConfig tls_config;
    std::atomic<bool> stopping{false};

    mutable std::mutex pairing_mutex;
    std::optional<PairingWindow> pairing;

    std::mutex throttle_mutex;
    std::map<std::string, SignInThrottle> throttle;

    mutable std::mutex sessions_mutex;
    std::map<SessionKey, SessionRecord> sessions;

    mutable std::mutex connections_mutex;
    std::size_t open_connections = 0;
    std::list<PendingConnection> pending;  // oldest first
    std::map<std::string, std::size_t> pending_by_address;

    mutable std::mutex problem_mutex;
    std::optional<std::string> listener_problem;

    // Every connection thread not joined yet (the listener thread's, then stop()'s).
    std::mutex threads_mutex;
    std::list<std::shared_ptr<ConnectionThread>> threads;

    FrameBudget frames;

    // The failures written this minute, with how many more came since.
    std::mutex end_lines_mutex;
    std::map<std::string, std::uint64_t> end_lines;
    std::uint64_t other_end_lines = 0;
    std::chrono::steady_clock::time_point end_lines_since = std::chrono::steady_clock::now();
    // When the listener last gave freed memory back to the system.
    std::chrono::steady_clock::time_point trimmed;
    bool trim_due = false;

    HostState(std::shared_ptr<Engine> e, HostOptions o, const HostIdentity& id)
        : engine(std::move(e)),
          options(std::move(o)),
          identity(id),
          tls_config(TlsConfig::server(id)),
          frames(options.frame_budget, options.frame_budget_per_computer) {}
};

namespace {

// How long a pending connection is spared by its own address's share: a burst of
// connections from one address (people behind one router signing in together)
// goes past the share rather than cut its own first connections short.
constexpr std::chrono::seconds kShareGrace{2};

// One connection's place in the counters: among the pending connections from its
// acceptance until its greeting has been read (or the host drops it), and among the
// open ones until its thread ends.
class ConnectionSlot {
public:
    ConnectionSlot(std::shared_ptr<HostState> host, std::string address)
        : host_(std::move(host)), address_(std::move(address)) {}
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

    // The listener, before the thread starts: takes a place among the pending
    // connections. When the pending connections are at `max_unauthenticated`, the
    // oldest of the address that holds the most is dropped; when this address
    // already holds its share (`max_unauthenticated_per_address`), its own oldest is
    // dropped once that has waited kShareGrace. A newcomer is never refused, so no
    // set of connections that do not greet can keep another computer out.
    void admit(const std::shared_ptr<ConnectionThread>& thread, Clock::time_point now) {
        std::lock_guard lock(host_->connections_mutex);
        const HostOptions& o = host_->options;
        std::size_t& mine = host_->pending_by_address[address_];
        if (mine >= std::max<std::size_t>(o.max_unauthenticated_per_address, 1)) {
            for (auto it = host_->pending.begin(); it != host_->pending.end(); ++it) {
                if (it->address != address_) continue;
                if (now - it->accepted >= kShareGrace) drop_locked(*host_, it);
                break;
            }
        }
        while (!host_->pending.empty() && host_->pending.size() >= std::max<std::size_t>(o.max_unauthenticated, 1))
            drop_locked(*host_, busiest_oldest_locked(*host_));
        host_->pending.push_back(PendingConnection{address_, now, thread, this});
        pending_ = std::prev(host_->pending.end());
        ++host_->pending_by_address[address_];
        ++host_->open_connections;
        taken_ = true;
    }
    // The greeting has been read: the connection is no longer pending.
    // False when the host dropped it first.
    bool greeted() {
        std::lock_guard lock(host_->connections_mutex);
        if (!pending_) return false;
        drop_locked(*host_, *pending_, false);
        return true;
    }
    const std::string& address() const { return address_; }
    ~ConnectionSlot() {
        if (!taken_) return;
        std::lock_guard lock(host_->connections_mutex);
        if (pending_) drop_locked(*host_, *pending_, false);
        --host_->open_connections;
    }

    // Under the connections mutex: the listener drops pending connections whose
    // greeting has not come within `handshake_timeout` of their acceptance.
    static void drop_expired_locked(HostState& host, Clock::time_point now);
    // Under the connections mutex: when the oldest pending connection's deadline
    // falls, if there is one.
    static std::optional<Clock::time_point> next_deadline_locked(const HostState& host);

private:
    // Takes `it` out of the pending connections; `shut` shuts its socket down (the
    // host drops it), which ends its thread's read or write at once.
    // A drop to make room (`room`) of a connection that has had its Hello is told to
    // the client by its thread; any other is cut at once.
    static void drop_locked(HostState& host, std::list<PendingConnection>::iterator it, bool shut = true,
                            bool room = true);
    static std::list<PendingConnection>::iterator busiest_oldest_locked(HostState& host);

    std::shared_ptr<HostState> host_;
    std::string address_;
    std::optional<std::list<PendingConnection>::iterator> pending_;
    bool taken_ = false;
};

void ConnectionSlot::drop_locked(HostState& host, std::list<PendingConnection>::iterator it, bool shut, bool room) {
    if (shut) it->thread->drop(room);
    it->slot->pending_.reset();
    auto count = host.pending_by_address.find(it->address);
    if (count != host.pending_by_address.end() && --count->second == 0) host.pending_by_address.erase(count);
    host.pending.erase(it);
}

std::list<PendingConnection>::iterator ConnectionSlot::busiest_oldest_locked(HostState& host) {
    std::size_t most = 0;
    for (const auto& [address, n] : host.pending_by_address) most = std::max(most, n);
    for (auto it = host.pending.begin(); it != host.pending.end(); ++it)
        if (host.pending_by_address[it->address] == most) return it;
    return host.pending.begin();
}

void ConnectionSlot::drop_expired_locked(HostState& host, Clock::time_point now) {
    while (!host.pending.empty() && now - host.pending.front().accepted >= host.options.handshake_timeout)
        drop_locked(host, host.pending.begin(), true, false);
}

std::optional<Clock::time_point> ConnectionSlot::next_deadline_locked(const HostState& host) {
    if (host.pending.empty()) return std::nullopt;
    return host.pending.front().accepted + host.options.handshake_timeout;
}

// A signed-in session's record in the host's table; ending it releases the
// person's holds when it was their last.
class SessionGuard {
public:
    SessionGuard(std::shared_ptr<HostState> host, SessionKey key) : host_(std::move(host)), key_(key) {}
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;
    ~SessionGuard() { end(false); }
    // Removes the record whatever its connection count (the account is gone).
    void end_now() { end(true); }

private:
    void end(bool whole) {
        if (ended_) return;
        ended_ = true;
        bool last_of_person = false;
        {
            std::lock_guard lock(host_->sessions_mutex);
            auto it = host_->sessions.find(key_);
            if (it == host_->sessions.end()) return;
            if (!whole && it->second.connections > 1) {
                --it->second.connections;
                return;
            }
            host_->sessions.erase(it);
            last_of_person = std::none_of(host_->sessions.begin(), host_->sessions.end(),
                                          [&](const auto& kv) { return kv.first.first == key_.first; });
        }
        if (last_of_person) host_->engine->release_session_holds(key_.first);
    }
    std::shared_ptr<HostState> host_;
    SessionKey key_;
    bool ended_ = false;
};

struct SignedInSession {
    Actor actor;
    SessionCredentials credentials;
    std::unique_ptr<SessionGuard> guard;
};

void send_refusal(LockedStream& stream, std::string reason, Said said) {
    write_welcome_frame(stream, Welcome{welcome::Refused{std::move(reason), std::move(said)}});
}

std::string pairing_reason(const PairingRefusal& r) {
    if (std::holds_alternative<refusal::NotPairing>(r))
        return "this computer is not ready to pair \u2014 choose 'Add a computer' on the host first";
    if (std::holds_alternative<refusal::Expired>(r)) return "that code has expired \u2014 ask the host for a new one";
    const std::uint32_t left = std::get<refusal::Incorrect>(r).attempts_left;
    if (left == 0) return "that code is not right, and there are no attempts left \u2014 ask for a new one";
    return "that code is not right \u2014 " + std::to_string(left) + " attempt(s) left";
}

void handle_pairing(HostState& host, const greeting::Pair& pair, LockedStream& stream) {
    std::lock_guard lock(host.pairing_mutex);
    if (!host.pairing) {
        const PairingRefusal r = refusal::NotPairing{};
        send_refusal(stream, pairing_reason(r), pairing_refusal_said(r));
        return;
    }
    ProofCheck check;
    try {
        check = check_client_proof(*host.pairing, host.identity.fingerprint, pair.nonce, pair.proof);
    } catch (const std::exception& e) {
        send_refusal(stream, e.what(), said_with_str(said("share.err.internal"), "detail", e.what()));
        return;
    }
    if (check.refusal) {
        send_refusal(stream, pairing_reason(*check.refusal), pairing_refusal_said(*check.refusal));
        return;
    }
    const std::string proof = server_proof(*check.key, host.identity.fingerprint, pair.nonce);
    // One correct proof uses the window up, whatever happens next.
    host.pairing.reset();
    std::string token;
    try {
        token = host.engine->register_paired_device(pair.replaces, pair.device_name);
    } catch (const BookError& e) {
        send_refusal(stream, e.what(), book_error_said(e));
        return;
    }
    write_welcome_frame(stream, Welcome{welcome::Paired{std::move(token), proof}});
}

// Under the throttle mutex: drops idle entries; the seconds left of a lock-out on
// any of `keys`, or 0.
std::uint64_t throttled_seconds(HostState& host, const std::vector<std::string>& keys, Clock::time_point now) {
    std::erase_if(host.throttle, [&](const auto& kv) {
        return kv.second.locked_until <= now && now - kv.second.last_failure > host.options.throttle_idle;
    });
    std::uint64_t wait = 0;
    for (const std::string& key : keys) {
        const auto it = host.throttle.find(key);
        if (it == host.throttle.end() || now >= it->second.locked_until) continue;
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(it->second.locked_until - now).count();
        wait = std::max<std::uint64_t>(wait, std::max<std::int64_t>(left, 1));
    }
    return wait;
}

std::optional<SignedInSession> handle_sign_in(const std::shared_ptr<HostState>& host_ptr,
                                              const greeting::Authenticate& auth, LockedStream& stream,
                                              const std::optional<std::string>& peer_address,
                                              const std::optional<std::string>& peer_ip) {
    HostState& host = *host_ptr;
    Engine& engine = *host.engine;
    // The name as sent, in lower case (so case buys no attempts; a name with a
    // blank before it is a key of its own), on the computer whose token came with
    // it; that computer whatever the name; and the peer's address. Guesses from one
    // computer thus never lock the name on another. A token that names no paired
    // computer is refused below without a password check, so it buys no guess.
    const std::string computer = token_hash(auth.device_token);
    std::vector<std::string> keys{kLoginKey + lowercase(auth.login) + "@" + computer, kComputerKey + computer};
    if (peer_ip) keys.push_back(kAddressKey + *peer_ip);
    {
        std::lock_guard lock(host.throttle_mutex);
        if (const std::uint64_t wait = throttled_seconds(host, keys, Clock::now())) {
            send_refusal(stream,
                         "too many sign-in attempts \u2014 wait " + std::to_string(wait) + " second(s) and try again",
                         said_with_u64(said("share.signIn.throttled"), "count", wait));
            return std::nullopt;
        }
    }
    const std::optional<Device> device =
        engine.with_book([&](BookStore& book) { return touch_device(book, auth.device_token); });
    if (!device) {
        send_refusal(stream, "this computer is no longer paired with the office \u2014 pair it again",
                     said("share.signIn.notPaired"));
        return std::nullopt;
    }
    const SignInTicket ticket =
        engine.with_book([&](BookStore& book) { return sign_in_ticket(book.book(), auth.login); });
    const bool verified = verify_ticket(ticket, auth.password);  // Argon2, outside the engine's lock
    Person person;
    bool has_people = true;
    const SignIn outcome = engine.with_book([&](BookStore& book) {
        const SignIn o = settle_sign_in(book.book(), ticket, verified, &person);
        if (o != SignIn::Ok) has_people = !book.book().people.empty();
        return o;
    });
    if (outcome != SignIn::Ok) {
        {
            std::lock_guard lock(host.throttle_mutex);
            const auto now = Clock::now();
            for (const std::string& key : keys) {
                SignInThrottle& t = host.throttle[key];
                t.failures += 1;
                t.last_failure = now;
                t.locked_until = now + lockout_for(t.failures, key.starts_with(kLoginKey) ? kFreeLoginFailures
                                                                                          : kFreeSharedFailures);
            }
        }
        if (has_people)
            send_refusal(stream, "that name and password do not match an active account",
                         said("share.signIn.wrongPassword"));
        else
            send_refusal(stream,
                         "nobody has an account in this office yet \u2014 on the host computer, open Sharing \u2192 "
                         "People and add one, then sign in with it here",
                         said("share.signIn.noAccounts"));
        return std::nullopt;
    }
    {
        std::lock_guard lock(host.throttle_mutex);
        for (const std::string& key : keys) host.throttle.erase(key);
    }
    const SessionKey key{person.id, device->id};
    {
        std::lock_guard lock(host.sessions_mutex);
        std::set<std::int64_t> computers;
        for (const auto& [k, r] : host.sessions) computers.insert(k.second);
        if (!computers.contains(device->id) && computers.size() >= kMaxSignedInComputers) {
            send_refusal(stream,
                         std::to_string(kMaxSignedInComputers) +
                             " computers are already connected to this office \u2014 try again when one disconnects",
                         said_with_u64(said("share.signIn.full"), "count", kMaxSignedInComputers));
            return std::nullopt;
        }
        SessionRecord& record = host.sessions[key];
        if (record.connections == 0) {
            record.display_name = person.display_name;
            record.computer_name = device->name;
        }
        record.connections += 1;
        if (peer_address) record.address = peer_address;
    }
    SignedInSession session{Actor{person.id, person.display_name, person.role, false},
                            SessionCredentials{device->id, person.created},
                            std::make_unique<SessionGuard>(host_ptr, key)};
    write_welcome_frame(stream, Welcome{welcome::Authenticated{session.actor}});
    return session;
}

bool is_time_out(const std::system_error& e) {
    return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::timed_out ||
           e.code() == std::errc::operation_would_block;
}

bool is_orderly_end(const std::system_error& e) {
    return e.code() == std::errc::connection_reset || e.code() == std::errc::broken_pipe;
}

// The client's greeting, read in short turns so that a drop to make room is seen
// between them: none then. Bytes after it stay in `buffer`.
std::optional<Greeting> read_greeting(LockedStream& stream, FrameBuffer& buffer, const ConnectionThread& self) {
    try {
        stream.set_read_timeout(kSessionPoll);
    } catch (const std::system_error& e) {
        throw WireError::io(e.code().message());
    }
    for (;;) {
        if (self.tell_busy.load()) return std::nullopt;
        if (std::optional<Greeting> greeting = buffer.next_greeting()) return greeting;
        std::size_t got = 0;
        try {
            got = buffer.fill(stream);
        } catch (const std::system_error& e) {
            if (is_time_out(e)) continue;
            throw WireError::io(e.what());
        }
        if (got == 0) throw WireError::io("unexpected end of file");
    }
}

// How long the host waits, after its last word on a connection, for the client
// to read it and close.
constexpr std::chrono::seconds kLastWordLinger{2};

// Ends a connection after the host's last frame (a refusal, the answer to a
// pairing): see TlsStream::close_gracefully. Every answer that ends a connection
// goes through here, so the client reads it rather than a reset.
void end_after_last_word(LockedStream& stream) {
    stream.close_gracefully(kLastWordLinger);
}

// Tells a client whose pending connection the host dropped to make room that the
// host is busy; a client that does not read its answer in 1 s is not waited for.
void tell_busy(int fd, LockedStream& stream) {
    try {
        set_timeout(fd, SO_SNDTIMEO, std::chrono::milliseconds(1000));
        send_refusal(stream, "the host is busy with other connections \u2014 try again in a moment",
                     said("share.err.hostBusy"));
    } catch (const std::exception&) {
        // It has gone: nothing to tell.
    }
}

// The connection from the accepted socket to its end. Orderly ends return; a
// failure throws WireError.
void serve_connection(int fd, const std::shared_ptr<HostState>& host, ConnectionSlot& slot, ConnectionThread& self,
                      std::optional<std::string> peer_address) {
    try {
        const int one = 1;
        if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) fail(errno);
        set_timeout(fd, SO_SNDTIMEO, kWriteTimeout);
        set_timeout(fd, SO_RCVTIMEO, host->options.handshake_timeout);
    } catch (const std::system_error& e) {
        ::close(fd);
        throw WireError::io(e.code().message());
    }
    std::unique_ptr<TlsStream> tls = TlsStream::accept(fd, host->tls_config);  // takes fd
    LockedStream stream(std::move(tls));
    bool pairing_open = false;
    {
        std::lock_guard lock(host->pairing_mutex);
        pairing_open = host->pairing && window_open(*host->pairing, Clock::now());
    }
    if (!self.begin_hello()) return;  // cut before its Hello
    write_hello_frame(
        stream, Hello{kProtocolVersion, host->options.server_name, host->engine->current_office_name(), pairing_open});
    FrameBuffer buffer;
    const std::optional<Greeting> greeting = read_greeting(stream, buffer, self);
    if (!greeting || !slot.greeted()) {
        tell_busy(fd, stream);
        end_after_last_word(stream);
        return;
    }
    std::uint64_t news_seen = host->engine->news_counter();
    std::optional<SignedInSession> session;
    if (const auto* pair = std::get_if<greeting::Pair>(&*greeting)) {
        handle_pairing(*host, *pair, stream);
        end_after_last_word(stream);
        return;
    }
    session = handle_sign_in(host, std::get<greeting::Authenticate>(*greeting), stream, peer_address,
                             slot.address().empty() ? std::nullopt : std::optional<std::string>(slot.address()));
    if (!session) {
        end_after_last_word(stream);
        return;
    }
    try {
        stream.set_read_timeout(kSessionPoll);
    } catch (const std::system_error& e) {
        throw WireError::io(e.code().message());
    }
    std::optional<Clock::time_point> partial_since;
    // The budget's share of the large frame at the front of the buffer, and since
    // when that frame has been waiting for it.
    std::optional<FrameHold> hold;
    std::optional<Clock::time_point> waiting_since;
    for (;;) {
        if (host->stopping.load()) return;
        const std::uint64_t high = host->engine->news_counter();
        if (high > news_seen) {
            write_reply_frame(stream, Reply{0, Response{resp::NewsBatch{News{high, false, {}}}}});
            news_seen = high;
        }
        if (const auto n = buffer.front_length(); !hold && n && *n > kBudgetFrom) {
            const std::uint64_t largest = std::min<std::uint64_t>(host->frames.largest(), kFrameLimit);
            if (*n > largest)
                throw WireError::protocol("peer announced a " + std::to_string(*n) + " byte message, over the " +
                                          std::to_string(largest) + " byte limit");
            const auto size = static_cast<std::size_t>(*n);
            if (!host->frames.take(session->credentials.computer_id, size, kSessionPoll)) {
                // Nothing more is read from this client until there is room.
                if (!waiting_since) waiting_since = Clock::now();
                if (Clock::now() - *waiting_since >= host->options.stalled_frame_timeout)
                    throw WireError::protocol("the host had no room for the client's " + std::to_string(*n) +
                                              " byte message");
                continue;
            }
            hold.emplace(host->frames, session->credentials.computer_id, size);
            waiting_since.reset();
            partial_since.reset();
        }
        std::size_t got = 0;
        try {
            got = buffer.fill(stream);
        } catch (const std::system_error& e) {
            if (is_time_out(e)) {
                if (buffer.size() == 0) {
                    partial_since.reset();
                } else {
                    if (!partial_since) partial_since = Clock::now();
                    if (Clock::now() - *partial_since >= host->options.stalled_frame_timeout)
                        throw WireError::protocol("the client announced a message and stopped sending it");
                }
                continue;
            }
            if (is_orderly_end(e)) return;
            throw WireError::io(e.what());
        }
        if (got == 0) return;
        partial_since.reset();  // progress: the stall clock starts again
        while (std::optional<Request> request = buffer.next_request()) {
            // The frame's share goes back once its request has been answered.
            const std::optional<FrameHold> answered = std::exchange(hold, std::nullopt);
            if (host->stopping.load()) return;
            CommandResult result =
                host->engine->execute_for_session(session->credentials, session->actor, request->command);
            if (Engine::is_account_gone(result)) session->guard->end_now();
            // The reply's document goes as soon as its frame is written out.
            const std::string frame = reply_frame(Reply{request->id, std::move(result)});
            write_framed(stream, frame);
        }
        if (buffer.size() == 0) partial_since.reset();
    }
}

// One line to the standard error stream in one write, so that the lines of
// connections that end together do not run into one another.
void write_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A connection's failure: the first of its kind in a minute is written at once,
// the same ones after it are counted and written as one line when the minute is
// over (flush_end_lines), so a flood of aborted handshakes writes two lines a
// minute, not one per connection.
void report_end(HostState& host, const std::string& what) {
    {
        std::lock_guard lock(host.end_lines_mutex);
        auto it = host.end_lines.find(what);
        if (it != host.end_lines.end()) {
            ++it->second;
            return;
        }
        if (host.end_lines.size() >= kEndLinesKept) {
            ++host.other_end_lines;
            return;
        }
        host.end_lines.emplace(what, 0);
    }
    write_line("vellumo: connection ended: " + what + "\n");
}

// The counted lines, once a minute (the listener) and at the stop (`now` none).
void flush_end_lines(HostState& host, std::optional<Clock::time_point> now) {
    std::map<std::string, std::uint64_t> counted;
    std::uint64_t others = 0;
    {
        std::lock_guard lock(host.end_lines_mutex);
        if (now && *now - host.end_lines_since < host.options.end_lines_every) return;
        counted.swap(host.end_lines);
        others = std::exchange(host.other_end_lines, 0);
        host.end_lines_since = now.value_or(Clock::now());
    }
    std::string text;
    for (const auto& [what, n] : counted)
        if (n > 0)
            text += "vellumo: connection ended: " + what + " (" + std::to_string(n) + " more in the last minute)\n";
    if (others > 0)
        text +=
            "vellumo: connections ended: " + std::to_string(others) + " more, for other reasons, in the last minute\n";
    if (!text.empty()) write_line(text);
}

// The connection's end is reported unless the host's stop ended it or the host
// dropped it before its greeting.
void connection_thread_body(int fd, std::shared_ptr<HostState> host, std::optional<std::string> peer_address,
                            std::shared_ptr<ConnectionSlot> slot, std::shared_ptr<ConnectionThread> self) {
    const auto quiet = [&] { return host->stopping.load() || self->dropped.load(); };
    try {
        serve_connection(fd, host, *slot, *self, std::move(peer_address));
    } catch (const WireError& e) {
        if (!quiet()) report_end(*host, fmt_wire_error(e));
    } catch (const std::system_error& e) {
        if (!quiet() && !is_orderly_end(e)) report_end(*host, std::string("io: ") + e.what());
    } catch (const std::exception& e) {
        if (!quiet()) report_end(*host, e.what());
    }
    slot.reset();  // the counters first: open_connections() is 0 once every thread has ended
    self->close_socket();
    self->finished.store(true);
}

// Joins the connection threads that have ended (the listener, between accepts).
void join_finished(HostState& host) {
    std::list<std::shared_ptr<ConnectionThread>> done;
    {
        std::lock_guard lock(host.threads_mutex);
        for (auto it = host.threads.begin(); it != host.threads.end();) {
            if ((*it)->finished.load())
                done.splice(done.end(), host.threads, it++);
            else
                ++it;
        }
    }
    for (const auto& t : done) t->thread.join();
    // The memory of the connections that ended (their buffers, TLS sessions and
    // thread arenas) goes back to the system, at most once a second.
    const auto now = Clock::now();
    host.trim_due = host.trim_due || !done.empty();
    if (host.trim_due && now - host.trimmed >= kJoinEvery) {
        done.clear();
        ::malloc_trim(0);
        host.trimmed = now;
        host.trim_due = false;
    }
}

bool passing_accept_error(int err) {
    return err == EINTR || err == ECONNABORTED || err == EPROTO || err == EMFILE || err == ENFILE || err == ENOBUFS ||
           err == ENOMEM || err == EAGAIN || err == EWOULDBLOCK || err == EPERM;
}

// Drops the pending connections past their deadline; how long the listener may
// wait before it looks again (at most kJoinEvery).
int sweep_pending(HostState& host) {
    const auto now = Clock::now();
    std::lock_guard lock(host.connections_mutex);
    ConnectionSlot::drop_expired_locked(host, now);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kJoinEvery);
    if (const auto next = ConnectionSlot::next_deadline_locked(host))
        wait =
            std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*next - now), std::chrono::milliseconds(1), wait);
    return static_cast<int>(wait.count());
}

void accept_loop(int listener, int wake, const std::shared_ptr<HostState>& host) {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        const int n = ::poll(fds, 2, sweep_pending(*host));
        if (host->stopping.load()) return;
        join_finished(*host);
        flush_end_lines(*host, Clock::now());
        if (n == 0) continue;
        if (n < 0) {
            if (errno == EINTR) continue;
            std::lock_guard lock(host->problem_mutex);
            host->listener_problem = std::string("the listener failed: ") + std::generic_category().message(errno);
            return;
        }
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                std::lock_guard lock(host->problem_mutex);
                host->listener_problem = "the listener failed";
                return;
            }
            continue;
        }
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (passing_accept_error(err)) {
                // Out of descriptors or memory: give the sessions a moment to end.
                if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            std::lock_guard lock(host->problem_mutex);
            host->listener_problem = "the listener stopped accepting: " + std::generic_category().message(err);
            return;
        }
        if (host->stopping.load()) {
            ::close(fd);
            return;
        }
        auto [peer_text, address] = peer_of(fd);
        auto slot = std::make_shared<ConnectionSlot>(host, address);
        std::optional<std::string> peer = peer_text.empty() ? std::nullopt : std::optional<std::string>(peer_text);
        // The thread serves the duplicate; `fd` stays for stop() to shut down.
        const int served = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (served < 0) {
            ::close(fd);  // out of descriptors: this one connection ends
            continue;
        }
        auto record = std::make_shared<ConnectionThread>();
        record->socket = fd;
        slot->admit(record, Clock::now());
        std::lock_guard lock(host->threads_mutex);
        host->threads.push_back(record);
        try {
            record->thread = std::thread(connection_thread_body, served, host, std::move(peer), slot, record);
        } catch (const std::system_error& e) {
            host->threads.pop_back();
            ::close(served);
            record->close_socket();
            report_end(*host, std::string("a thread could not be started: ") + e.what());
        }
    }
}

}  // namespace

Listener Listener::bind(const std::string& address, std::uint16_t port) {
    sockaddr_storage storage{};
    socklen_t len = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof *v6;
    } else {
        fail(EINVAL);
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail(errno);
    Listener l(fd);
    const int one = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) fail(errno);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), len) != 0) fail(errno);
    if (::listen(fd, SOMAXCONN) != 0) fail(errno);
    return l;
}

Listener Listener::bind_office_port() {
    try {
        return bind("0.0.0.0", kOfficePort);
    } catch (const std::system_error&) {
        return bind("0.0.0.0", 0);
    }
}

Listener::Listener(Listener&& other) noexcept : fd_(other.release()) {}
Listener& Listener::operator=(Listener&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}
Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}
int Listener::release() {
    return std::exchange(fd_, -1);
}
std::uint16_t Listener::port() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) fail(errno);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

struct HostServer::Thread {
    std::thread thread;
    int wake = -1;
    ~Thread() {
        if (wake >= 0) ::close(wake);
    }
};

std::unique_ptr<HostServer> HostServer::start(Listener listener, std::shared_ptr<Engine> engine,
                                              const HostIdentity& identity, HostOptions options) {
    // Buffers of 128 KiB and more are always mapped on their own, and unmapped when
    // freed. Left to itself, the allocator raises that limit to the largest block
    // freed so far (up to 32 MiB), after which the frames of many connections are
    // carved from per-thread arenas whose free tops malloc_trim does not give back:
    // 48 connections that had each sent a 3 MB frame left 150 MiB resident.
    static const bool fixed_threshold = ::mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
    (void)fixed_threshold;
    std::unique_ptr<HostServer> server(new HostServer());
    server->port_ = listener.port();
    server->host_ = std::make_shared<HostState>(std::move(engine), std::move(options), identity);
    server->listener_thread_ = std::make_unique<Thread>();
    server->listener_thread_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (server->listener_thread_->wake < 0) fail(errno);
    const int fd = listener.release();
    try {
        server->listener_thread_->thread =
            std::thread([fd, wake = server->listener_thread_->wake, host = server->host_] {
                accept_loop(fd, wake, host);
                ::close(fd);
            });
    } catch (...) {
        ::close(fd);
        throw;
    }
    return server;
}

HostServer::~HostServer() {
    stop();
}

void HostServer::stop() {
    if (!listener_thread_) return;
    host_->stopping.store(true);
    const std::uint64_t one = 1;
    (void)!::write(listener_thread_->wake, &one, sizeof one);
    if (listener_thread_->thread.joinable()) listener_thread_->thread.join();
    listener_thread_.reset();
    // No thread starts any more: wake every connection (a blocked read or write
    // fails at once, a signed-in session sees `stopping`) and wait for its end.
    std::list<std::shared_ptr<ConnectionThread>> threads;
    {
        std::lock_guard lock(host_->threads_mutex);
        threads.swap(host_->threads);
    }
    for (const auto& t : threads) t->shut_down();
    for (const auto& t : threads) t->thread.join();
    threads.clear();
    flush_end_lines(*host_, std::nullopt);
    ::malloc_trim(0);
}

const std::string& HostServer::fingerprint() const {
    return host_->identity.fingerprint;
}

const std::string& HostServer::server_name() const {
    return host_->options.server_name;
}

const std::shared_ptr<Engine>& HostServer::engine() const {
    return host_->engine;
}

std::string HostServer::start_pairing_window() {
    PairingWindow window = new_pairing_window();
    std::string code = window.code;
    std::lock_guard lock(host_->pairing_mutex);
    host_->pairing = std::move(window);
    return code;
}

void HostServer::end_pairing_window() {
    std::lock_guard lock(host_->pairing_mutex);
    host_->pairing.reset();
}

std::optional<std::chrono::nanoseconds> HostServer::pairing_time_left() const {
    std::lock_guard lock(host_->pairing_mutex);
    const auto now = Clock::now();
    if (!host_->pairing || !window_open(*host_->pairing, now)) return std::nullopt;
    const auto age = now - host_->pairing->created;
    return std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds(0), kPairingWindowAge - age);
}

std::vector<ConnectedPeer> HostServer::connected_computers() const {
    std::lock_guard lock(host_->sessions_mutex);
    std::vector<ConnectedPeer> rows;
    for (const auto& [key, r] : host_->sessions)
        rows.push_back(ConnectedPeer{r.display_name, r.computer_name, r.address});
    sort_connected_peers(rows);
    return rows;
}

std::optional<std::string> HostServer::listener_problem() const {
    std::lock_guard lock(host_->problem_mutex);
    return host_->listener_problem;
}

std::size_t HostServer::open_connections() const {
    std::lock_guard lock(host_->connections_mutex);
    return host_->open_connections;
}

}  // namespace vellumo::share
