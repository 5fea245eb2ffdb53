// The records of the sharing status that the web interface receives, and the
// office's response as the web interface receives it.
//
// PersonSummary {"id": i64, "login", "display_name", "role", "suspended": bool}
// DeviceSummary {"id": i64, "name", "paired_at", "last_seen": string|null}
// ConnectedPeer {"person", "device", "address": string|null}
// Written compactly with every key, in this order; they are never read back.
//
// Any thread; plain values.
#pragma once

#include "protocol/response.hpp"
#include "records/book.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vellumo::share {

struct PersonSummary {
    std::int64_t id = 0;
    std::string login;
    std::string display_name;
    Role role = Role::Editor;
    bool suspended = false;
};

struct DeviceSummary {
    std::int64_t id = 0;
    std::string name;
    std::string paired_at;
    std::optional<std::string> last_seen;
};

struct ConnectedPeer {
    std::string person;
    std::string device;
    std::optional<std::string> address;
};

// The summaries of a book's records (no password or token hash leaves the book).
PersonSummary person_summary(const Person& person);
DeviceSummary device_summary(const Device& device);

void write_person_summary(Writer& w, const PersonSummary& p);
void write_device_summary(Writer& w, const DeviceSummary& d);
void write_connected_peer(Writer& w, const ConnectedPeer& p);

// share_execute's result: the Response exactly as a host writes it inside a reply
// ({"response":"done"}, {"response":"documents","args":[...]}, ...).
std::string serialize_response_for_ui(const Response& response);

}  // namespace vellumo::share
