/*
 * Advertises an office through the Avahi daemon, browses for offices on the network, and turns raw
 * resolutions into records with addresses that can be connected to. Each publication or browse
 * owns a session with its own client and poll thread, on which Avahi's callbacks run once it has
 * started. Objects are set up before that thread starts, and are freed with the thread stopped or
 * its lock held. While browsing, a service that appears starts a resolver, whose results are
 * merged by full name under the session's mutex; the caller sleeps until its time is up, stops the
 * thread and sorts what was gathered.
 */
#include "discovery/discovery.hpp"

#include "office/people.hpp"
#include "protocol/wire_error.hpp"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace vellumo::share {

namespace {

// A public name server's address: only chooses the route, nothing is sent.
constexpr const char* kRouteProbeAddress = "9.9.9.9";

// Changes A to Z and nothing else, whatever the locale, which suits TXT keys because DNS-SD
// compares them without regard to ASCII case.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The lead byte gives the length of the sequence, and the bytes after it must have the form
// 10xxxxxx. For C3 A9, C3 >> 5 is 6, so n is 2, and A9 & C0 is 80, which passes. A lead byte of FF
// gives n = 0 and fails, as does a sequence cut short by the end of the text.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The key passed in must be lower case, since only the entry's key is folded. The first entry with
// that key decides: if it has no value or is not valid UTF-8 the result is empty, even when a
// later entry repeats the key. Callers cannot tell a missing key from an empty value.
std::string txt_value(const ResolvedService& s, std::string_view key) {
    for (const auto& [k, v] : s.txt)
        if (ascii_lower(k) == key) return v && valid_utf8(*v) ? *v : std::string();
    return {};
}

// inet_pton takes numeric addresses only, so a host name in a TXT record is turned down without a
// lookup.
bool is_ip(const std::string& text) {
    in6_addr a6{};
    in_addr a4{};
    return ::inet_pton(AF_INET, text.c_str(), &a4) == 1 || ::inet_pton(AF_INET6, text.c_str(), &a6) == 1;
}

// Avahi's threaded poll with its client, released in order.
struct AvahiSession {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    // Set once the poll thread runs. It decides whether the thread must be stopped and whether its
    // lock is needed, so code that stops the thread itself has to clear it.
    bool started = false;
    // Guards the failed flag and, in a browse, the map of found offices, which the poll thread
    // writes.
    std::mutex mutex;
    std::condition_variable changed;
    bool failed = false;

    // The thread stops first so that no callback meets a freed client, and the client goes before
    // the poll it is attached to. Null checks cover a session whose opening failed halfway.
    ~AvahiSession() {
        if (started) avahi_threaded_poll_stop(poll);
        if (client) avahi_client_free(client);
        if (poll) avahi_threaded_poll_free(poll);
    }
    static void on_client(AvahiClient*, AvahiClientState state, void* data) {
        auto* self = static_cast<AvahiSession*>(data);
        if (state == AVAHI_CLIENT_FAILURE) {
            // Setting the flag under the mutex keeps the waiting thread from missing the change
            // between testing its condition and going to sleep.
            std::lock_guard lock(self->mutex);
            self->failed = true;
            self->changed.notify_all();
        }
    }
    // Creates the poll and client without starting the thread. With no flags set, avahi_client_new
    // fails at once when the daemon is not running, instead of waiting for it to appear. When this
    // throws, the destructor releases what was already made.
    void open() {
        poll = avahi_threaded_poll_new();
        if (!poll) throw WireError::protocol("could not start mDNS: out of memory");
        int error = 0;
        client = avahi_client_new(avahi_threaded_poll_get(poll), AvahiClientFlags(0), &AvahiSession::on_client, this,
                                  &error);
        if (!client) throw WireError::protocol(std::string("could not start mDNS: ") + avahi_strerror(error));
    }
    // Kept apart from opening so that the browser or entry group can be set up first, with no
    // other thread running.
    void start() {
        if (avahi_threaded_poll_start(poll) < 0) throw WireError::protocol("could not start mDNS: no thread");
        started = true;
    }
    std::string client_error() const { return avahi_strerror(avahi_client_errno(client)); }
};

}  // namespace

// The limit is tested after every digit, so n is at most 2^32 - 1 before the next multiplication
// and the 64-bit sum cannot overflow. "+1" gives 1, while "++1" and "4294967296" give 0.
std::uint32_t txt_protocol(std::string_view value) {
    if (!value.empty() && value[0] == '+') value.remove_prefix(1);
    if (value.empty()) return 0;
    std::uint64_t n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > UINT32_MAX) return 0;
    }
    return static_cast<std::uint32_t>(n);
}

FoundOffice found_office_from(const ResolvedService& s) {
    FoundOffice f;
    // The instance is the text before the first dot: "Desk._vellumo._tcp.local" gives "Desk". A
    // name without a dot is taken whole.
    const auto dot = s.full_name.find('.');
    f.instance = dot == std::string::npos ? s.full_name : s.full_name.substr(0, dot);
    f.addresses = s.addresses;
    const std::string addr = txt_value(s, "addr");
    // The address the host states about itself goes last, after those the responder resolved, and
    // is added only if it is a numeric address not yet in the list.
    if (!addr.empty() && is_ip(addr) && std::find(f.addresses.begin(), f.addresses.end(), addr) == f.addresses.end())
        f.addresses.push_back(addr);
    f.port = s.port;
    f.office = txt_value(s, "office");
    f.server = txt_value(s, "srv");
    f.fingerprint = txt_value(s, "fp");
    f.protocol = txt_protocol(txt_value(s, "proto"));
    return f;
}

// One service can be resolved several times, for different interfaces and IP versions, and each
// resolution may bring another address. If the map holds addresses A and B and the new record has
// B and C, the result is B, C, A.
void merge_resolution(std::map<std::string, FoundOffice>& found, const ResolvedService& service) {
    FoundOffice next = found_office_from(service);
    if (auto it = found.find(service.full_name); it != found.end()) {
        for (const std::string& a : it->second.addresses)
            if (std::find(next.addresses.begin(), next.addresses.end(), a) == next.addresses.end())
                next.addresses.push_back(a);
        found.erase(it);
    }
    found.emplace(service.full_name, std::move(next));
}

// The map hands its records over in full-name order, and the stable sort keeps that order between
// offices with the same instance name.
std::vector<FoundOffice> sorted_offices(std::map<std::string, FoundOffice> found) {
    std::vector<FoundOffice> out;
    for (auto& [name, f] : found) out.push_back(std::move(f));
    std::stable_sort(out.begin(), out.end(),
                     [](const FoundOffice& a, const FoundOffice& b) { return a.instance < b.instance; });
    return out;
}

// Two passes over the same list put IPv4 first without disturbing the order within each family.
// Text that parses as neither is left out, so the result can be empty even when the office has
// addresses.
std::vector<std::string> found_office_addrs(const FoundOffice& office) {
    std::vector<std::string> out;
    const std::string port = std::to_string(office.port);
    for (const std::string& a : office.addresses) {
        in_addr a4{};
        if (::inet_pton(AF_INET, a.c_str(), &a4) == 1) out.push_back(a + ":" + port);
    }
    for (const std::string& a : office.addresses) {
        in6_addr a6{};
        if (::inet_pton(AF_INET6, a.c_str(), &a6) != 1) continue;
        // A link-local address needs an interface scope to be reached, and these texts carry none.
        // The mask compares the top ten bits, so fe80 to febf match: for fe90, 90 & c0 is 80.
        if (a6.s6_addr[0] == 0xfe && (a6.s6_addr[1] & 0xc0) == 0x80) continue;  // link-local
        // The brackets separate the address's own colons from the one before the port.
        out.push_back("[" + a + "]:" + port);
    }
    return out;
}

std::optional<std::string> found_office_first_addr(const FoundOffice& office) {
    auto all = found_office_addrs(office);
    if (all.empty()) return std::nullopt;
    return all.front();
}

// Connecting a UDP socket sends no packet; it makes the kernel choose a route and with it a source
// address, which getsockname then reads.
std::optional<std::string> local_address_probe() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) {
        bool connected = false;
        // The multicast group is the fallback for a network without a route to the outside, and
        // the first target that connects ends the loop.
        for (const auto& [ip, port] : {std::pair{kRouteProbeAddress, 80}, std::pair{"224.0.0.251", 5353}}) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            ::inet_pton(AF_INET, ip, &to.sin_addr);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                connected = true;
                break;
            }
        }
        sockaddr_in local{};
        socklen_t len = sizeof local;
        char text[INET_ADDRSTRLEN] = {};
        if (connected && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            local.sin_addr.s_addr != 0 && ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text))
            result = text;
    }
    ::close(fd);
    return result;
}

// Avahi keeps a raw pointer to this object for on_group, so it must stay at one address for as
// long as the group exists. The session member is destroyed after the destructor's body, which
// means the client is still there when the group is freed.
struct MdnsPublication::Responder {
    AvahiSession session;
    AvahiEntryGroup* group = nullptr;
    std::string name;
    std::uint16_t port = 0;
    AvahiStringList* txt = nullptr;

    ~Responder() {
        // The poll thread is still running at this point; its lock keeps callbacks out while the
        // group is freed. The session's destructor stops the thread afterwards.
        if (session.started) avahi_threaded_poll_lock(session.poll);
        if (group) avahi_entry_group_free(group);  // withdraws the advertisement
        if (session.started) avahi_threaded_poll_unlock(session.poll);
        if (txt) avahi_string_list_free(txt);
    }
    // Used for the first publication and again after a name collision, reading the current name
    // each time. The null domain and host leave both to the daemon's defaults. The result is 0 or
    // a negative Avahi error code.
    int add() {
        return avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                    name.c_str(), std::string(kServiceType).c_str(), nullptr, nullptr,
                                                    port, txt);
    }
    // Another computer took the name: take the next alternative and publish again.
    static void on_group(AvahiEntryGroup* g, AvahiEntryGroupState state, void* data) {
        auto* self = static_cast<Responder*>(data);
        if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
        char* alt = avahi_alternative_service_name(self->name.c_str());
        self->name = alt;
        avahi_free(alt);
        // The group still holds the entry under the old name; it has to be emptied before the
        // service is added under the new one, and nothing is announced until the commit.
        avahi_entry_group_reset(g);
        if (self->add() == 0) avahi_entry_group_commit(g);
    }
};

MdnsPublication::MdnsPublication(std::unique_ptr<Responder> responder, std::string full_name)
    : responder_(std::move(responder)), full_name_(std::move(full_name)) {}
// Defined here, where Responder is a complete type; in the header the unique_ptr could not delete
// it.
MdnsPublication::~MdnsPublication() = default;

// Works through session, TXT list, group and thread in that order. A failure at any step throws,
// and the Responder's destructor releases what exists by then.
std::unique_ptr<MdnsPublication> publish_office_mdns(std::string_view computer_name, std::uint16_t port,
                                                     std::string_view office, std::string_view server,
                                                     std::string_view fingerprint) {
    auto r = std::make_unique<MdnsPublication::Responder>();
    r->session.open();
    std::vector<std::pair<std::string, std::string>> entries{{"office", std::string(office)},
                                                             {"srv", std::string(server)},
                                                             {"fp", std::string(fingerprint)},
                                                             {"proto", "1"}};
    if (auto addr = local_address_probe()) entries.emplace_back("addr", *addr);
    for (const auto& [key, value] : entries) {
        // A TXT string has a one-byte length that covers the key, the "=" and the value. For "fp",
        // a value of 252 bytes makes exactly 255 and is accepted; 253 is refused.
        if (key.size() + 1 + value.size() > 255)
            throw WireError::protocol("could not describe the service: the TXT entry \"" + key +
                                      "\" is longer than "
                                      "255 bytes");
        // Each call returns a new head of the list, so the result must be stored back or the entry
        // is lost to the list.
        r->txt = avahi_string_list_add_pair(r->txt, key.c_str(), value.c_str());
    }
    r->name = mdns_host_label(computer_name);
    r->port = port;
    // The raw pointer stays valid when r is moved into the publication, because moving a
    // unique_ptr does not move the object it owns.
    r->group = avahi_entry_group_new(r->session.client, &MdnsPublication::Responder::on_group, r.get());
    if (!r->group) throw WireError::protocol("could not publish the service: " + r->session.client_error());
    if (const int rc = r->add(); rc != 0)
        throw WireError::protocol(std::string("could not publish the service: ") + avahi_strerror(rc));
    if (const int rc = avahi_entry_group_commit(r->group); rc != 0)
        throw WireError::protocol(std::string("could not publish the service: ") + avahi_strerror(rc));
    // Started last, so the steps above need no poll lock.
    r->session.start();
    std::string full = r->name + "." + std::string(kServiceType) + ".local";
    return std::make_unique<MdnsPublication>(std::move(r), std::move(full));
}

namespace {

// State of one search, shared between the caller and the poll thread. The resolvers list is filled
// by callbacks and read again only after the thread has stopped, whereas found is written under
// the session's mutex.
struct Browse {
    AvahiSession session;
    AvahiServiceBrowser* browser = nullptr;
    std::vector<AvahiServiceResolver*> resolvers;
    std::map<std::string, FoundOffice> found;

    ~Browse() {
        if (session.started) avahi_threaded_poll_stop(session.poll);
        // Cleared so that the session's destructor, which runs next, does not stop the thread a
        // second time. Resolvers and browser are freed here because they belong to the client that
        // destructor frees.
        session.started = false;
        for (AvahiServiceResolver* r : resolvers) avahi_service_resolver_free(r);
        if (browser) avahi_service_browser_free(browser);
    }

    // Builds a ResolvedService from one answer and merges it. Failed resolutions and names that
    // cannot be joined are dropped quietly, so one bad answer does not end the search.
    static void on_resolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                            const char* name, const char* type, const char* domain, const char*,
                            const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
                            void* data) {
        if (event != AVAHI_RESOLVER_FOUND) return;
        auto* self = static_cast<Browse*>(data);
        ResolvedService s;
        char joined[AVAHI_DOMAIN_NAME_MAX] = {};
        if (avahi_service_name_join(joined, sizeof joined, name, type, domain) < 0) return;
        s.full_name = joined;
        if (address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            s.addresses.push_back(text);
        }
        s.port = port;
        for (AvahiStringList* l = txt; l; l = avahi_string_list_get_next(l)) {
            char* key = nullptr;
            char* value = nullptr;
            std::size_t size = 0;
            if (avahi_string_list_get_pair(l, &key, &value, &size) != 0) continue;
            // A null value means the entry had no "=", which is kept apart from an empty value.
            // The size is passed on because a TXT value may contain zero bytes.
            s.txt.emplace_back(key, value ? std::optional<std::string>(std::string(value, size)) : std::nullopt);
            avahi_free(key);
            avahi_free(value);
        }
        // avahi lists TXT entries last-added first; DNS-SD says the first counts.
        std::reverse(s.txt.begin(), s.txt.end());
        // Taken only for the merge, since everything before it works on local data.
        std::lock_guard lock(self->session.mutex);
        merge_resolution(self->found, s);
    }

    static void on_browse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                          const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<Browse*>(data);
        if (event == AVAHI_BROWSER_FAILURE) {
            // Wakes the caller early: after a browser failure no more results are to be expected.
            std::lock_guard lock(self->session.mutex);
            self->session.failed = true;
            self->session.changed.notify_all();
            return;
        }
        // Removals are not acted on, so an office that goes away during the search stays in the
        // result.
        if (event != AVAHI_BROWSER_NEW) return;
        // The resolver is tied to the interface and protocol of this sighting, so an office seen
        // on two interfaces gets two resolvers and their addresses meet in the merge. Each is kept
        // until the search ends, when the destructor frees it.
        if (AvahiServiceResolver* r =
                avahi_service_resolver_new(self->session.client, interface, protocol, name, type, domain,
                                           AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &Browse::on_resolved, self))
            self->resolvers.push_back(r);
    }
};

}  // namespace

// The callbacks hold a pointer to the local b, so the thread has to be stopped before this
// function is left; the destructor sees to that when something throws.
std::vector<FoundOffice> browse_offices(std::chrono::milliseconds timeout) {
    Browse b;
    try {
        b.session.open();
    } catch (const WireError& e) {
        // No daemon to ask (or none that answers): the search is not to be had here.
        throw WireError::refused(e.detail(), said("share.err.searchUnavailable"));
    }
    b.browser = avahi_service_browser_new(b.session.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                          std::string(kServiceType).c_str(), nullptr, AvahiLookupFlags(0),
                                          &Browse::on_browse, &b);
    if (!b.browser) throw WireError::protocol("could not browse: " + b.session.client_error());
    b.session.start();
    {
        std::unique_lock lock(b.session.mutex);
        // Waiting releases the mutex, which lets the resolver callbacks merge their results. A
        // failure ends the wait early without an error, and the offices found so far are returned.
        b.session.changed.wait_for(lock, timeout, [&] { return b.session.failed; });
    }
    // Called after the block above has released the mutex: stopping waits for the thread, which
    // might itself be waiting for that mutex in a callback. From here on, found can be read
    // without a lock.
    avahi_threaded_poll_stop(b.session.poll);
    b.session.started = false;
    return sorted_offices(std::move(b.found));
}

}  // namespace vellumo::share
