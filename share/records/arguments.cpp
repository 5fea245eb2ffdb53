/*
 * Reads the arguments of shell commands into typed values. Most functions take JSON that is
 * already parsed and pass it to a codec through read_argument or read_ipc_arg.
 * command_from_ipc_text instead starts from raw text: it captures the text as a tree, brings that
 * tree into the shape a parsed argument would have, and reads the Command from the member asked
 * for. An empty result there means that this path does not settle the call, while a refused
 * Command is thrown.
 */
#include "records/arguments.hpp"

#include <algorithm>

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

// All four keys are Optional, so an object may name only some of them, or none.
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

// The text names the key before the command, the reverse of the parameter order: ("send",
// "request", "bad") gives "invalid args `request` for command `send`: bad".
std::string ipc_arg_refusal(std::string_view command, std::string_view key, std::string_view message) {
    std::string out = "invalid args `";
    out.append(key).append("` for command `").append(command).append("`: ").append(message);
    return out;
}

Command command_from_ipc_arg(const nlohmann::ordered_json* payload, std::string_view command, std::string_view key) {
    return read_ipc_arg(payload, command, key, [](const nlohmann::ordered_json& v) { return command_from_value(v); });
}
namespace {

// A value captured from text made as the argument path sees the shell's value:
// each object's keys in byte order, a key given twice keeping its last value.
// False past the nesting that the shell's value would be refused at.
bool as_argument(Buffered& v, std::size_t depth) {
    // The depth counts the containers around v, and the outermost call passes 0. So kMaxDepth
    // nested containers are accepted and one more is refused; plain values add no level.
    if (v.kind == Buffered::Kind::Array) {
        if (depth >= kMaxDepth) return false;
        for (Buffered& item : v.items)
            if (!as_argument(item, depth + 1)) return false;
    } else if (v.kind == Buffered::Kind::Object) {
        if (depth >= kMaxDepth) return false;
        // The members are walked before duplicates are dropped, so nesting that is too deep gives
        // false even inside a value that would be discarded.
        for (BufferedMember& m : v.members)
            if (!as_argument(m.second, depth + 1)) return false;
        // The sort must be stable: equal keys keep the order in which they were given, and the
        // loop below relies on the last one being the latest.
        std::stable_sort(v.members.begin(), v.members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Erasing the earlier of two equal neighbours and staying at i handles longer runs too.
        // {"b":1,"a":2,"a":3} sorts to a:2, a:3, b:1 and ends as a:3, b:1. Writing the test as i +
        // 1 < size keeps it correct for an empty object.
        for (std::size_t i = 0; i + 1 < v.members.size();) {
            if (v.members[i].first == v.members[i + 1].first)
                v.members.erase(v.members.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    return true;
}

}  // namespace

// Gives nothing when the text cannot be read, is not an object, nests too deep, lacks the key, or
// holds a lone "$text" member under it. It throws ArgumentRefused when the value is there but does
// not read as a Command.
std::optional<Command> command_from_ipc_text(std::string_view args_text, std::string_view command,
                                             std::string_view key) {
    Buffered args;
    try {
        args = read_text(args_text, [](Cursor& c) { return c.capture(); });
    } catch (const FormError&) {
        return std::nullopt;
    }
    // as_argument reorders args in place, so it has to run before the lookup below takes an
    // iterator.
    if (args.kind != Buffered::Kind::Object || !as_argument(args, 0)) return std::nullopt;
    // Duplicates are gone by now, so the first match carries the last value given for the key.
    const auto it = std::find_if(args.members.begin(), args.members.end(),
                                 [&](const BufferedMember& m) { return m.first == key; });
    if (it == args.members.end()) return std::nullopt;
    // Refers into args, which must stay unchanged while the cursor reads from it.
    const Buffered& value = it->second;
    // A reference to a text part is the shell's to resolve.
    if (value.kind == Buffered::Kind::Object && value.members.size() == 1 && value.members[0].first == "$text")
        return std::nullopt;
    try {
        TreeCursor c(value, Path::Argument);
        return Codec<Command>::read(c);
    } catch (const FormError& e) {
        // Puts the key and command in front of the reader's own refusal.
        throw ArgumentRefused(ipc_arg_refusal(command, key, e.text()));
    }
}

// This wrapper and the two below fix the payload key for their type: "role", "host" and "change".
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
