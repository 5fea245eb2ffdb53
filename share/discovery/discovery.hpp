// Office discovery: the host advertises "_vellumo._tcp" by DNS-SD over multicast
// DNS, and other computers browse for it.
//
// On Linux the system's mDNS daemon owns UDP port 5353, so both go through the
// Avahi daemon (libavahi-client over the system D-Bus); nothing else includes
// Avahi's headers. "could not start mDNS: {}" means the daemon cannot be reached.
// The service is published under the daemon's own host name (Avahi answers the
// address records of that name only); the instance name is the host label made
// from the computer's name (mdns_host_label).
//
// TXT keys: "office", "srv", "fp", "proto" ("1") and "addr" (the local IPv4 address
// a peer would use, when the probe finds one). A key that is not ASCII or holds
// "=", or an entry (key=value) over 255 bytes, is refused: "could not describe the
// service: {}".
//
// Failures are WireError Protocol with the texts "could not start mDNS: {}",
// "could not describe the service: {}", "could not publish the service: {}" and
// "could not browse: {}"; except that a browse whose mDNS daemon cannot be reached
// is refused ("share.err.searchUnavailable", its text "could not start mDNS: {}").
//
// Any thread; each publication and each browse has its own Avahi client and thread.
// browse_offices blocks its caller for the whole time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::share {

inline constexpr std::string_view kServiceType = "_vellumo._tcp";

// One resolution as the responder gives it.
struct ResolvedService {
    std::string full_name;               // "Instance._vellumo._tcp.local"
    std::vector<std::string> addresses;  // IP texts, no scope, the responder's order
    std::uint16_t port = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> txt;  // key, value (none: no "=")
};

struct FoundOffice {
    std::string instance;
    std::vector<std::string> addresses;
    std::string office;
    std::string server;
    std::string fingerprint;
    std::uint32_t protocol = 0;
    std::uint16_t port = 0;
    bool operator==(const FoundOffice&) const = default;
};

// The TXT "proto": ASCII digits with one optional leading "+", at most 2^32 - 1;
// anything else 0.
std::uint32_t txt_protocol(std::string_view value);
FoundOffice found_office_from(const ResolvedService& service);
// Adds a resolution to the map keyed by full name: an earlier record's addresses
// that the new one lacks follow the new one's; every other field is the new one's.
void merge_resolution(std::map<std::string, FoundOffice>& found, const ResolvedService& service);
// The records sorted by instance name, byte order (stable).
std::vector<FoundOffice> sorted_offices(std::map<std::string, FoundOffice> found);
// "ip:port" / "[ip6]:port": the IPv4 addresses first, then the IPv6 ones that are
// not link-local (fe80::/10), in list order.
std::vector<std::string> found_office_addrs(const FoundOffice& office);
std::optional<std::string> found_office_first_addr(const FoundOffice& office);
// The address a peer on the local network would reach this computer at: a UDP
// socket "connected" to a public address, else to the mDNS group; none on failure.
std::optional<std::string> local_address_probe();

// A running advertisement; destroying it withdraws it.
class MdnsPublication {
public:
    struct Responder;
    MdnsPublication(std::unique_ptr<Responder> responder, std::string full_name);
    ~MdnsPublication();
    MdnsPublication(const MdnsPublication&) = delete;
    MdnsPublication& operator=(const MdnsPublication&) = delete;
    const std::string& full_name() const { return full_name_; }

private:
    std::unique_ptr<Responder> responder_;
    std::string full_name_;
};

std::unique_ptr<MdnsPublication> publish_office_mdns(std::string_view computer_name, std::uint16_t port,
                                                     std::string_view office, std::string_view server,
                                                     std::string_view fingerprint);
std::vector<FoundOffice> browse_offices(std::chrono::milliseconds timeout);

}  // namespace vellumo::share
