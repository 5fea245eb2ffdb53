// The application's office sharing state: one Sharing for the whole run, made by
// setup_app and registered as a managed state; every share_* command reaches it.
//
// Members, each that changes behind its own lock (no lock over the whole):
//   office_dir   the host's office folder ("office" under the data folder)
//   paired       the remembered hosts, "share/paired.json" (share::PairedStore: its
//                own lock serialises every change and write; tokens protected)
//   client       the signed-in link to another computer's office (ClientSlot)
//   generation   the connection counter: +1 by every signed-in share_connect and
//                every share_disconnect; a client news thread ends when it moves on
//   engine       this computer's host engine, opened on first need, then kept
//   hosting      the record of the office being hosted
//   events       the window-event sender (the application handle)
//
// Lock order, outer first: hosting, then engine, then events; hosting, then the
// engine's own lock; hosting, then the host server's locks; hosting, then the
// client slot's info lock (the one place where starting to host and connecting
// meet, so both cannot succeed at once). The client slot's traffic lock and the
// paired store's lock are never held with another of these.
//
// The client slot has two locks: `traffic` serialises the exchanges on the one
// connection (a command and its reply, one news wait), `info` guards which link is
// current and its session record, and is only ever held briefly. So the status
// and share_disconnect never wait behind a long share_execute: disconnecting takes
// the link out under `info` and shuts its socket down, which ends a pending read.
//
// Threads: the blocking-pool threads of the command bodies; one host news thread
// per run (started with the engine); one client news thread per connection. The
// threads hold shares of the members they use and end when the state is dropped.
#pragma once

#include "app/host.hpp"
#include "engine/engine.hpp"
#include "protocol/command.hpp"
#include "protocol/response.hpp"
#include "records/summaries.hpp"
#include "sharing/share_error.hpp"
#include "store/paired_store.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::sharing {

// What the status shows about the signed-in link.
struct SessionInfo {
    std::string office;
    std::string server;
    std::string fingerprint;
    std::string signed_in_as;
    share::Role role = share::Role::Viewer;
    std::optional<std::string> address;

    bool operator==(const SessionInfo&) const = default;
};

// A remembered host as the window sees it (never its device token).
struct KnownHost {
    std::string office;
    std::string server;
    std::string fingerprint;
    std::optional<std::string> address;

    bool operator==(const KnownHost&) const = default;
};

// One signed-in connection to another computer's office. Calls and waits come
// one at a time (the slot's traffic lock); shut_down may come from any thread at
// any moment and makes a pending or later read fail at once.
class OfficeLink {
public:
    virtual ~OfficeLink() = default;
    // One office command and its reply; a WireError for a broken link is turned
    // into the connection-lost refusal by the link itself.
    virtual std::variant<share::Response, share::CommandError> call(const share::Command& command) = 0;
    // One wait for pushed news: the link's news counter after a pushed reply, none
    // when the wait ended without a frame. Throws (any exception) when the link failed.
    virtual std::optional<std::uint64_t> poll_news(std::chrono::milliseconds wait) = 0;
    // Set once a call failed on the wire; every later call fails at once.
    virtual bool broken() const = 0;
    virtual void shut_down() = 0;
};

struct ClientLink {
    std::unique_ptr<OfficeLink> connection;
    SessionInfo session;
};

struct ClientSlot {
    std::mutex traffic;
    std::mutex info;
    std::shared_ptr<ClientLink> link;  // guarded by info

    std::shared_ptr<ClientLink> current() {
        std::lock_guard lock(info);
        return link;
    }
};

// The running host server, as hosting, the pairing window and the status use it.
class HostServer {
public:
    virtual ~HostServer() = default;  // stops the server
    virtual std::string fingerprint() const = 0;
    virtual std::uint16_t port() const = 0;
    virtual std::string start_pairing_window() = 0;
    virtual void end_pairing_window() = 0;
    virtual std::optional<std::chrono::steady_clock::duration> pairing_seconds_left() const = 0;
    virtual std::vector<share::ConnectedPeer> connected_computers() const = 0;
};

// An office's multicast DNS advertisement; dropping it withdraws it.
class Publication {
public:
    virtual ~Publication() = default;
};

struct Hosting {
    std::unique_ptr<HostServer> server;
    std::unique_ptr<Publication> publication;
    std::optional<std::string> address;
    bool no_network = false;
    std::optional<std::string> pairing_code;

    Hosting() = default;
    Hosting(Hosting&&) = default;
    Hosting& operator=(Hosting&&) = default;
    ~Hosting();  // the server stops before the advertisement is withdrawn
};

// One office seen on the network.
struct FoundOffice {
    std::string instance;
    std::string office;
    std::string server;
    std::string fingerprint;
    std::uint32_t protocol = 0;
    std::vector<std::string> addresses;  // socket-address texts, IPv4 first
};

// What the service needs of the network: the host server, the advertisement,
// the browse, pairing and signing in. Every function throws share::WireError.
class Network {
public:
    virtual ~Network() = default;
    virtual std::unique_ptr<HostServer> start_server(std::shared_ptr<share::Engine> engine,
                                                     const std::filesystem::path& office_dir,
                                                     const std::string& server_name, std::uint16_t port) = 0;
    virtual std::unique_ptr<Publication> publish(HostServer& server, share::Engine& engine,
                                                 const std::string& computer_name) = 0;
    virtual std::vector<FoundOffice> browse(std::chrono::milliseconds duration) = 0;
    // The pairing exchange; the host's fingerprint as presented, the office and
    // server names of its Hello and the address reached come back in the record.
    // `replaced` gives, for the fingerprint the host actually presents, the device
    // token of an earlier pairing with it (which the host then retires).
    using ReplacedToken = std::function<std::optional<std::string>(const std::string& fingerprint)>;
    virtual share::PairedHost pair(const std::vector<std::string>& addresses, const std::string& code,
                                   const std::string& device_name, const ReplacedToken& replaced) = 0;
    struct SignedIn {
        std::unique_ptr<OfficeLink> link;
        std::string office;
        std::string server;
        share::Actor actor;
        std::optional<std::string> peer_address;
    };
    virtual SignedIn sign_in(const std::vector<std::string>& addresses, const share::PairedHost& host,
                             const std::string& login, const std::string& password) = 0;
};

// The window events, sent through the application's host (which hands them to the
// GTK main loop). Detached when the window goes away; sending then does nothing.
class EventSender {
public:
    explicit EventSender(app::Host* host) : host_(host) {}
    void emit(std::string_view name, const app::Json& payload);
    void detach();

private:
    std::mutex mutex_;
    app::Host* host_;
};

class Sharing {
public:
    // Touches nothing on disk.
    explicit Sharing(const std::filesystem::path& data_dir, std::shared_ptr<Network> network = nullptr);
    ~Sharing();  // the threads it started end within a second or so
    Sharing(const Sharing&) = delete;
    Sharing& operator=(const Sharing&) = delete;

    void set_app_handle(std::shared_ptr<EventSender> events);
    std::shared_ptr<EventSender> events();

    const std::filesystem::path& office_dir() const { return office_dir_; }
    share::PairedStore& paired() { return *paired_; }
    Network& network() { return *network_; }
    const std::shared_ptr<ClientSlot>& client() const { return client_; }
    const std::shared_ptr<std::atomic<std::uint64_t>>& generation() const { return generation_; }
    const std::shared_ptr<std::atomic<bool>>& stopping() const { return stopping_; }
    std::mutex& hosting_lock() { return hosting_mutex_; }
    std::optional<Hosting>& hosting() { return hosting_; }  // under hosting_lock()

    // The host engine, opened on first use (book, library, markup store) with its
    // news thread started before it is kept; a failure leaves no engine, so the
    // next caller tries again. Throws ShareError.
    std::shared_ptr<share::Engine> open_host_engine();
    // Whether the host news thread of the engine is running (tests).
    bool host_news_running() const { return host_news_started_.load(); }

private:
    std::filesystem::path office_dir_;
    std::unique_ptr<share::PairedStore> paired_;
    std::shared_ptr<Network> network_;
    std::shared_ptr<ClientSlot> client_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    std::mutex engine_mutex_;
    std::shared_ptr<share::Engine> engine_;
    std::mutex hosting_mutex_;
    std::optional<Hosting> hosting_;
    std::mutex events_mutex_;
    std::shared_ptr<EventSender> events_;
    std::atomic<bool> host_news_started_{false};
};

// The name this computer goes by: gethostname, decoded lossily; "This computer"
// when empty.
std::string computer_name();
std::string computer_name_from(std::string_view raw);
// The name the person at this computer is shown by to others in the office they
// host: the account's full name (its comment up to the first comma, trimmed), else
// the account's login name, else computer_name(); decoded as computer_name_from.
std::string host_person_name();

// The folder for sharing's files: the application data folder, else a private
// per-user folder (0700, owned by this user, not a link): "vellumo" under
// $XDG_RUNTIME_DIR, else "vellumo-{uid}" in the temporary folder. Throws
// std::runtime_error when no such folder can be made safely.
std::filesystem::path sharing_data_dir();
std::filesystem::path private_fallback_dir(const std::optional<std::filesystem::path>& runtime_dir,
                                           const std::filesystem::path& temp_dir);

// The run's Sharing, on sharing_data_dir() (a folder nobody can make when even
// the private fallback cannot be had: every use of the office files then fails
// with its I/O error), with `events` as its application handle.
std::shared_ptr<Sharing> make_sharing(std::shared_ptr<EventSender> events);

// The host news thread's body: once a second, "share-news" with the engine's
// counter when it grew past `last` and no link is present; every third second the
// engine's step. Ends when `stopping` is set.
void share_news_loop(std::shared_ptr<EventSender> events, std::shared_ptr<share::Engine> engine,
                     std::shared_ptr<ClientSlot> client, std::shared_ptr<std::atomic<bool>> stopping,
                     std::uint64_t last, std::chrono::milliseconds period);

// The client news thread's body (see client.cpp).
void client_news_loop(std::shared_ptr<EventSender> events, std::shared_ptr<ClientSlot> client,
                      std::shared_ptr<std::atomic<std::uint64_t>> generation, std::uint64_t own_generation);

}  // namespace vellumo::sharing
