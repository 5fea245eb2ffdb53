/*
 * Implements the sharing code's Network interface on top of the share library's TLS, mDNS and TCP
 * classes. LiveNetwork creates servers, publications and signed-in links, and hands each out as a
 * wrapper that owns the library object, so dropping the wrapper destroys that object. Pairing and
 * signing in walk a list of addresses in order: the first success returns, a Refused error ends
 * the walk, and another WireError moves on to the next address. If no address works, the last such
 * error is thrown.
 */
#include "sharing/network.hpp"

#include "client/office_client.hpp"
#include "discovery/discovery.hpp"
#include "host/host_server.hpp"
#include "tls/identity.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <system_error>

namespace vellumo::sharing {

namespace {

// "192.0.2.1:7374" / "[fe80::1%2]:7374" to the host text and port TlsStream dials.
std::pair<std::string, std::uint16_t> split_address(const std::string& address) {
    // The last colon is the one before the port, since an IPv6 host has colons of its own:
    // "[fe80::1%2]:7374" splits into "[fe80::1%2]" and "7374", and the brackets are then dropped.
    // The address must end in a port.
    const auto colon = address.rfind(':');
    std::string host = address.substr(0, colon);
    // The size test comes first so that front() is not called on an empty host, as ":7374" would
    // give.
    if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    return {host, static_cast<std::uint16_t>(std::stoul(address.substr(colon + 1)))};
}

// Owns the library's server and forwards to it; it keeps no copy of the port, fingerprint or
// pairing state, so each answer is the server's current one.
class LiveServer final : public HostServer {
public:
    explicit LiveServer(std::unique_ptr<share::HostServer> server) : server_(std::move(server)) {}
    std::string fingerprint() const override { return server_->fingerprint(); }
    std::uint16_t port() const override { return server_->port(); }
    std::string start_pairing_window() override { return server_->start_pairing_window(); }
    void end_pairing_window() override { server_->end_pairing_window(); }
    // Despite the name, the result is a steady_clock duration and not a count of seconds, so a
    // caller must cast it before showing it. No value from the server stays no value.
    std::optional<std::chrono::steady_clock::duration> pairing_seconds_left() const override {
        auto left = server_->pairing_time_left();
        if (!left) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(*left);
    }
    std::vector<share::ConnectedPeer> connected_computers() const override { return server_->connected_computers(); }

private:
    std::unique_ptr<share::HostServer> server_;
};

// Has nothing to call: it exists to keep the library's publication object alive for as long as the
// caller holds this one.
class LivePublication final : public Publication {
public:
    explicit LivePublication(std::unique_ptr<share::MdnsPublication> p) : p_(std::move(p)) {}

private:
    std::unique_ptr<share::MdnsPublication> p_;
};

// A signed-in connection. TCP keepalive is on, so a host that vanished without
// closing is noticed by the news waits within about a minute.
class LiveLink final : public OfficeLink {
public:
    // c_ is declared before fd_ and so is initialized first; fd_ reads the socket through the
    // member because the parameter c is already empty by then. Swapping the two declarations would
    // break this.
    explicit LiveLink(std::unique_ptr<share::OfficeConnection> c) : c_(std::move(c)), fd_(c_->socket_fd()) {
        // The first probe goes out after 30 s of silence, then 3 probes 10 s apart must go
        // unanswered: 30 + 3 * 10 = 60 s.
        const int on = 1, idle = 30, interval = 10, count = 3;
        ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    }
    std::variant<share::Response, share::CommandError> call(const share::Command& command) override {
        return c_->office_call(command);
    }
    std::optional<std::uint64_t> poll_news(std::chrono::milliseconds wait) override {
        return c_->poll_office_news(wait);
    }
    bool broken() const override { return c_->broken(); }
    // The socket stays open (its number is not reused) until the link is dropped.
    void shut_down() override { ::shutdown(fd_, SHUT_RDWR); }

private:
    std::unique_ptr<share::OfficeConnection> c_;
    // Borrowed from c_ and valid only while c_ lives; this class does not close it.
    int fd_;
};

// Holds no members, so calls share nothing through it and what they create lives on independently.
class LiveNetwork final : public Network {
public:
    std::unique_ptr<HostServer> start_server(std::shared_ptr<share::Engine> engine,
                                             const std::filesystem::path& office_dir, const std::string& server_name,
                                             std::uint16_t port) override {
        // Loaded before the port is bound, so a failure here leaves no listener behind.
        const share::HostIdentity identity = share::load_or_create_identity(office_dir);
        // Optional so that the listener can be made inside the try block and still be there after
        // it.
        std::optional<share::Listener> listener;
        try {
            // Listens on all IPv4 interfaces, so other computers can reach it.
            listener.emplace(share::Listener::bind("0.0.0.0", port));
        } catch (const std::system_error& e) {
            // A port already in use, for example, becomes an I/O WireError, the error type the
            // other calls here also deal in. Only the system's own message is passed on.
            throw share::WireError::io(e.code().message());
        }
        share::HostOptions options;
        options.server_name = server_name;
        return std::make_unique<LiveServer>(
            share::HostServer::start(std::move(*listener), std::move(engine), identity, std::move(options)));
    }
    std::unique_ptr<Publication> publish(HostServer& server, share::Engine& engine,
                                         const std::string& computer_name) override {
        // Port and fingerprint are asked of the server itself, so it has to be started before it
        // is published.
        return std::make_unique<LivePublication>(share::publish_office_mdns(
            computer_name, server.port(), engine.current_office_name(), engine.server_name(), server.fingerprint()));
    }
    std::vector<FoundOffice> browse(std::chrono::milliseconds duration) override {
        std::vector<FoundOffice> out;
        for (const auto& f : share::browse_offices(duration))
            out.push_back(
                FoundOffice{f.instance, f.office, f.server, f.fingerprint, f.protocol, share::found_office_addrs(f)});
        return out;
    }
    share::PairedHost pair(const std::vector<std::string>& addresses, const std::string& code,
                           const std::string& device_name, const ReplacedToken& replaced) override {
        // Holds only the latest failure: if the first address times out and the second is
        // unreachable, the second error is the one reported.
        std::optional<share::WireError> last;
        for (const auto& address : addresses) {
            const auto [host, port] = split_address(address);
            try {
                auto outcome = share::pair_with_office(host, port, code, device_name, replaced);
                // The address that answered is stored with the host, not the whole list.
                return share::PairedHost{outcome.fingerprint, outcome.device_token, outcome.hello.office,
                                         outcome.hello.server, address};
            } catch (const share::WireError& e) {
                // The addresses stand for one host, so after a refusal the next would only put the
                // same code to it again.
                if (e.kind() == share::WireError::Kind::Refused) throw;
                last = e;
            }
        }
        // The fallback text is used only for an empty list, as each pass of the loop returns,
        // throws or sets last.
        throw last.value_or(share::WireError::protocol("that address does not name anything to connect to"));
    }
    SignedIn sign_in(const std::vector<std::string>& addresses, const share::PairedHost& paired,
                     const std::string& login, const std::string& password) override {
        std::optional<share::WireError> last;
        for (const auto& address : addresses) {
            const auto [host, port] = split_address(address);
            try {
                // Needs the fingerprint and device token that an earlier pair() returned.
                auto c = share::OfficeConnection::sign_in(host, port, paired.fingerprint, paired.device_token, login,
                                                          password);
                SignedIn s;
                s.office = c->office();
                s.server = c->server();
                s.actor = c->actor();
                s.peer_address = c->peer_address();
                // Must come after the fields above are copied, because c is empty once it has been
                // moved into the link.
                s.link = std::make_unique<LiveLink>(std::move(c));
                return s;
            } catch (const share::WireError& e) {
                // As in pair(), a refusal is final, so the same login and password are not sent
                // again through another address.
                if (e.kind() == share::WireError::Kind::Refused) throw;
                last = e;
            }
        }
        throw last.value_or(share::WireError::protocol("that address does not name anything to connect to"));
    }
};

}  // namespace

std::shared_ptr<Network> make_network() {
    return std::make_shared<LiveNetwork>();
}

}  // namespace vellumo::sharing
