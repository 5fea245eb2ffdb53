/*
 * Reduces book records to what the web interface may see and writes them as JSON objects, key by
 * key in a fixed order.
 */
#include "records/summaries.hpp"

namespace vellumo::share {

PersonSummary person_summary(const Person& p) {
    // Filled by position, so the order must match PersonSummary's fields: swapping login and
    // display_name would still compile. The password hash and creation time are left out.
    return {p.id, p.login, p.display_name, p.role, p.suspended};
}

DeviceSummary device_summary(const Device& d) {
    // Drops the token hash and also `revoked`, so a caller that must tell revoked devices apart
    // has to look at the Device itself.
    return {d.id, d.name, d.paired_at, d.last_seen};
}

void write_person_summary(Writer& w, const PersonSummary& p) {
    w.begin_object();
    w.key("id");
    w.i64(p.id);
    w.key("login");
    w.string(p.login);
    w.key("display_name");
    w.string(p.display_name);
    w.key("role");
    Codec<Role>::write(w, p.role);
    w.key("suspended");
    w.boolean(p.suspended);
    w.end_object();
}

void write_device_summary(Writer& w, const DeviceSummary& d) {
    w.begin_object();
    w.key("id");
    w.i64(d.id);
    w.key("name");
    w.string(d.name);
    w.key("paired_at");
    w.string(d.paired_at);
    w.key("last_seen");
    // The key is written even without a value, which then appears as null.
    Codec<std::optional<std::string>>::write(w, d.last_seen);
    w.end_object();
}

void write_connected_peer(Writer& w, const ConnectedPeer& p) {
    w.begin_object();
    w.key("person");
    w.string(p.person);
    w.key("device");
    w.string(p.device);
    w.key("address");
    Codec<std::optional<std::string>>::write(w, p.address);
    w.end_object();
}

std::string serialize_response_for_ui(const Response& response) {
    return serialize_response(response);
}

}  // namespace vellumo::share
