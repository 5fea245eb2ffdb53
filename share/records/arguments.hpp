// The argument records of the sharing commands of the web interface, read on the
// argument path (the shell's parsed value: each object's keys sorted, each once),
// and the texts with which a refused argument fails its command.
//
// NearbyHost {"instance", "office", "server", "address": string|null, "addresses":
//   [string], "fingerprint", "protocol": u32}: "address" may be left out of the
//   object (the array form needs it, null allowed); "addresses" may be left out
//   (empty), null refused ("struct NearbyHost with 7 elements").
// PersonChange {"display_name", "role", "suspended", "password"}: each null or
//   left out = unchanged; the array form needs all four ("struct PersonChange with
//   4 elements").
// More elements than fields: "invalid length {n}, expected fewer elements in array".
//
// Any thread; plain values.
#pragma once

#include "protocol/actor.hpp"
#include "protocol/command.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

struct NearbyHost {
    std::string instance;
    std::string office;
    std::string server;
    std::optional<std::string> address;
    std::vector<std::string> addresses;
    std::string fingerprint;
    std::uint32_t protocol = 0;

    bool operator==(const NearbyHost&) const = default;
};

struct PersonChange {
    std::optional<std::string> display_name;
    std::optional<Role> role;
    std::optional<bool> suspended;
    std::optional<std::string> password;

    bool operator==(const PersonChange&) const = default;
};

template <>
struct Codec<NearbyHost> {
    static NearbyHost read(Cursor& c);
    static void write(Writer& w, const NearbyHost& h);  // every key, "address" null when none
};
template <>
struct Codec<PersonChange> {
    static PersonChange read(Cursor& c);
};

// The readers of a value the shell parsed; they throw FormError (no place).
NearbyHost nearby_host_from_value(const nlohmann::ordered_json& value);
PersonChange person_change_from_value(const nlohmann::ordered_json& value);
Role role_from_value(const nlohmann::ordered_json& value);

// A refused IPC argument: what() is the whole text the call fails with.
class ArgumentRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the argument `key` of the call's payload (`payload` null: the call carried
// raw bytes) and reads it with `read`. Refusals, each behind "invalid args `{key}`
// for command `{command}`: ":
//   - raw bytes: "command {command} expected a value for key {key} but the IPC call
//     used a bytes payload";
//   - no such member (or a payload that is no object): "command {command} missing
//     required key {key}";
//   - the reader's refusal text, without a place.
template <typename Read>
auto read_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command, std::string_view key, Read&& read)
    -> decltype(read(std::declval<const nlohmann::ordered_json&>()));

std::string ipc_arg_refusal(std::string_view command, std::string_view key, std::string_view message);

// share_execute's `command`, share_add_person's `role`, share_pair's `host`,
// share_update_person's `change`.
Command command_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command, std::string_view key);
// share_execute's `command` read straight from the JSON text of the whole argument
// object, with the same outcome as command_from_ipc_arg on the shell's parsed value
// (the argument path over the text's values, keys sorted and each once), but with
// no JSON tree of a document's Base64: it is decoded straight from the text. None
// when the text is not a JSON object holding `key` (the shell's reader then
// reports what is wrong); throws ArgumentRefused as command_from_ipc_arg does.
std::optional<Command> command_from_ipc_text(std::string_view args_text, std::string_view command,
                                             std::string_view key);
Role role_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command);
NearbyHost nearby_host_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command);
PersonChange person_change_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command);

template <typename Read>
auto read_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command, std::string_view key, Read&& read)
    -> decltype(read(std::declval<const nlohmann::ordered_json&>())) {
    if (!payload)
        throw ArgumentRefused(ipc_arg_refusal(command, key,
                                              "command " + std::string(command) + " expected a value for key " +
                                                  std::string(key) + " but the IPC call used a bytes payload"));
    const auto it = payload->is_object() ? payload->find(key) : payload->end();
    if (it == payload->end())
        throw ArgumentRefused(ipc_arg_refusal(
            command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
    try {
        return read(*it);
    } catch (const FormError& e) {
        throw ArgumentRefused(ipc_arg_refusal(command, key, e.text()));
    }
}

}  // namespace vellumo::share
