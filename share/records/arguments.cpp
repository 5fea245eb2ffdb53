#include "records/arguments.hpp"

namespace vellumo::share {

namespace {

const RecordForm<NearbyHost>& nearby_form() {
    static const RecordForm<NearbyHost> f{
        "struct NearbyHost",
        {field<&NearbyHost::instance>("instance"), field<&NearbyHost::office>("office"),
         field<&NearbyHost::server>("server"), field<&NearbyHost::address>("address", Presence::Optional),
         field<&NearbyHost::addresses>("addresses", Presence::Defaulted),
         field<&NearbyHost::fingerprint>("fingerprint"), field<&NearbyHost::protocol>("protocol")}};
    return f;
}

const RecordForm<PersonChange>& change_form() {
    constexpr Presence kOpt = Presence::Optional;
    static const RecordForm<PersonChange> f{
        "struct PersonChange",
        {field<&PersonChange::display_name>("display_name", kOpt), field<&PersonChange::role>("role", kOpt),
         field<&PersonChange::suspended>("suspended", kOpt), field<&PersonChange::password>("password", kOpt)}};
    return f;
}

}  // namespace

NearbyHost Codec<NearbyHost>::read(Cursor& c) {
    return read_record(c, nearby_form());
}
void Codec<NearbyHost>::write(Writer& w, const NearbyHost& h) {
    write_record(w, nearby_form(), h);
}
PersonChange Codec<PersonChange>::read(Cursor& c) {
    return read_record(c, change_form());
}

NearbyHost nearby_host_from_value(const nlohmann::ordered_json& value) {
    return read_argument(value, [](Cursor& c) { return Codec<NearbyHost>::read(c); });
}
PersonChange person_change_from_value(const nlohmann::ordered_json& value) {
    return read_argument(value, [](Cursor& c) { return Codec<PersonChange>::read(c); });
}
Role role_from_value(const nlohmann::ordered_json& value) {
    return read_argument(value, [](Cursor& c) { return Codec<Role>::read(c); });
}

std::string ipc_arg_refusal(std::string_view command, std::string_view key, std::string_view message) {
    std::string out = "invalid args `";
    out.append(key).append("` for command `").append(command).append("`: ").append(message);
    return out;
}

Command command_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command, std::string_view key) {
    return read_ipc_arg(payload, command, key, [](const nlohmann::ordered_json& v) { return command_from_value(v); });
}
Role role_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command) {
    return read_ipc_arg(payload, command, "role", role_from_value);
}
NearbyHost nearby_host_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command) {
    return read_ipc_arg(payload, command, "host", nearby_host_from_value);
}
PersonChange person_change_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command) {
    return read_ipc_arg(payload, command, "change", person_change_from_value);
}

}  // namespace vellumo::share
