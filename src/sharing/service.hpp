// The bodies of the nineteen sharing commands and the status they answer with.
//
// Each runs on a blocking-pool thread against the one Sharing state and throws
// ShareError. The argument records are read by the commands (commands.cpp) before
// a body runs.
//
// Where a body departs from the plain reading of its command:
//   - share_execute runs on this computer's own office only while it hosts, is
//     sent to the connected office while a link exists, and otherwise answers
//     "share.err.notConnected": a command meant for another office never runs here.
//   - share_update_person checks every field (names, then the password, hashed
//     outside every lock, then the person) before it changes anything, and writes
//     the book once.
//   - share_set_library stores the folder absolute and canonical, and refuses the
//     root folder and the home folder itself.
//   - share_start and share_connect check for each other under the hosting lock
//     that also covers the install, so both cannot succeed at once.
//   - A remembered-hosts change that could not be written answers its error.
#pragma once

#include "records/arguments.hpp"
#include "sharing/sharing.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vellumo::sharing {

inline constexpr std::uint16_t kSharingPort = 7374;
inline constexpr std::chrono::milliseconds kBrowseTime{2000};
inline constexpr std::chrono::milliseconds kNewsWait{150};
inline constexpr std::chrono::milliseconds kNewsPause{30};

struct PairingCode {
    std::string code;
    std::uint64_t seconds_left = 0;
};

struct HostingStatus {
    bool on = false;
    std::optional<std::string> address;
    // No network interface could carry the office: `address` is the loopback one.
    bool no_network = false;
    std::optional<std::string> fingerprint;
    std::optional<PairingCode> pairing;
    std::vector<share::ConnectedPeer> connected;
};

struct OfficeSummary {
    std::string name;
    std::string server;
    std::vector<share::PersonSummary> people;
    std::vector<share::DeviceSummary> devices;
    std::optional<std::string> library;
    // The old versions kept per document (the office book's setting).
    std::uint64_t versions_kept = 20;
    std::optional<std::uint64_t> version_bytes;
};

struct ShareStatus {
    HostingStatus hosting;
    OfficeSummary office;
    std::vector<KnownHost> known_hosts;
    std::optional<SessionInfo> session;
};

ShareStatus share_status_snapshot(Sharing& sharing);

app::Json to_json(const ShareStatus& status);
app::Json to_json(const KnownHost& host);
app::Json to_json(const SessionInfo& session);
app::Json to_json(const share::NearbyHost& host);

// Hosting and the pairing window.
void share_start_body(Sharing& sharing);
void stop_hosting(Sharing& sharing);
void open_pairing_window(Sharing& sharing);
void close_pairing_window(Sharing& sharing);
// This computer's address towards the local network and the port, none when no
// route gives one.
std::optional<std::string> local_address(std::uint16_t port);
// The address the hosting status shows, and whether no network was found: then
// the loopback address (this computer alone can reach the office).
std::pair<std::string, bool> hosting_address(std::uint16_t port);

// People, computers, the office's name and library folder.
void add_office_person(Sharing& sharing, const std::string& login, const std::string& display_name, share::Role role,
                       const std::string& password);
void update_office_person(Sharing& sharing, std::int64_t id, const share::PersonChange& change);
void remove_office_person(Sharing& sharing, std::int64_t id);
void revoke_office_device(Sharing& sharing, std::int64_t id);
void rename_office(Sharing& sharing, const std::string& name);
void set_office_library(Sharing& sharing, const std::optional<std::string>& folder);
// The old versions the library keeps of each document: the newest `kept` (1 to
// kMaxVersionsKept), within `bytes` when given (at least 1); refused with
// "share.host.versionsRange" otherwise.
inline constexpr std::uint64_t kMaxVersionsKept = 1000;
void set_office_versions(Sharing& sharing, std::uint64_t kept, std::optional<std::uint64_t> bytes);

// Remembered hosts.
void forget_paired_host(Sharing& sharing, const std::string& fingerprint);
std::vector<KnownHost> known_hosts(Sharing& sharing);

// Office commands, news and disconnecting.
share::Response share_execute_body(Sharing& sharing, const share::Command& command);
void disconnect_office(Sharing& sharing);

// Finding, pairing and connecting.
std::vector<share::NearbyHost> share_nearby_body(Sharing& sharing);
KnownHost share_pair_body(Sharing& sharing, const share::NearbyHost& host, const std::string& code);
share::NearbyHost host_from_address(const std::string& address);
SessionInfo share_connect_body(Sharing& sharing, std::shared_ptr<EventSender> events, const std::string& fingerprint,
                               const std::string& login, const std::string& password);

// A socket-address text ("192.0.2.1:7374", "[fe80::1%2]:7374") parsed without any
// name lookup, written back in the standard form; none when it is no such text.
std::optional<std::string> parse_socket_address(const std::string& text);

}  // namespace vellumo::sharing
