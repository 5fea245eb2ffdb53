// Command: one thing a computer asks of the office, with its argument record.
//
// Written {"command":"whoami"} or {"command":"catch_up","args":{"seen":12}}: the tag
// first, the args (only for a variant with arguments) with every key in declaration
// order, numbers as integers, bytes as padded Base64, free values with sorted keys.
//
// Read as an adjacently tagged choice "Command" (tag "command", content "args"):
//   - object: the two keys in either order, other keys skipped; "args" met first is
//     held and read on the buffered path; "command" may also be {"whoami": null};
//     "command" missing: "missing field `command`"; "args" missing for a variant with
//     arguments: "missing field `args`"; either key twice: "duplicate field `...`";
//   - array [tag, args]: "invalid length 0|1, expected adjacently tagged enum Command";
//     the tag must be a string ("variant identifier"); a third element is refused by
//     the path's rule ("trailing characters" on the text path);
//   - anything else: "invalid type: ..., expected adjacently tagged enum Command".
// An unknown tag: "unknown variant `{tag}`, expected one of `whoami`, ..., `restore_version`".
// A variant without arguments takes only null as its args ("invalid type: map,
// expected unit variant Command::Whoami"). Argument records are objects only
// ("invalid type: sequence, expected struct variant Command::CatchUp"); all their keys
// are required; unknown keys are skipped; a key given twice is refused.
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vellumo::share {

namespace cmd {
struct Whoami {
    bool operator==(const Whoami&) const = default;
};
struct Describe {
    bool operator==(const Describe&) const = default;
};
struct CatchUp {
    std::uint64_t seen = 0;
    bool operator==(const CatchUp&) const = default;
};
struct ListDocuments {
    bool operator==(const ListDocuments&) const = default;
};
struct OpenDocument {
    std::string id;
    bool operator==(const OpenDocument&) const = default;
};
struct AddDocument {
    std::string name;
    Bytes bytes;
    bool operator==(const AddDocument&) const = default;
};
struct SaveDocument {
    std::string id;
    std::uint64_t base_version = 0;
    Bytes bytes;
    bool operator==(const SaveDocument&) const = default;
};
struct Markup {
    std::string id;
    std::uint64_t since = 0;
    bool operator==(const Markup&) const = default;
};
struct SeedMarkup {
    std::string id;
    std::vector<FreeValue> items;
    bool operator==(const SeedMarkup&) const = default;
};
struct PutMarkup {
    std::string id;
    std::string item;
    std::uint64_t base_version = 0;
    FreeValue value;
    std::string session;
    bool operator==(const PutMarkup&) const = default;
};
struct DeleteMarkup {
    std::string id;
    std::string item;
    std::uint64_t base_version = 0;
    std::string session;
    bool operator==(const DeleteMarkup&) const = default;
};
struct HoldMarkup {
    std::string id;
    std::string item;
    std::string session;
    bool operator==(const HoldMarkup&) const = default;
};
struct ReleaseMarkup {
    std::string id;
    std::string item;
    std::string session;
    bool operator==(const ReleaseMarkup&) const = default;
};
struct CheckOut {
    std::string id;
    std::uint64_t base_version = 0;
    std::string session;
    bool operator==(const CheckOut&) const = default;
};
struct RenewCheckOut {
    std::string id;
    std::string session;
    bool operator==(const RenewCheckOut&) const = default;
};
struct CheckIn {
    std::string id;
    std::uint64_t base_version = 0;
    Bytes bytes;
    std::vector<FreeValue> markup;
    std::string session;
    bool operator==(const CheckIn&) const = default;
};
struct CancelCheckOut {
    std::string id;
    std::string session;
    bool operator==(const CancelCheckOut&) const = default;
};
struct ListHistory {
    std::string id;
    bool operator==(const ListHistory&) const = default;
};
struct OpenVersion {
    std::string id;
    std::uint64_t version = 0;
    bool operator==(const OpenVersion&) const = default;
};
struct RestoreVersion {
    std::string id;
    std::uint64_t version = 0;
    std::uint64_t base_version = 0;
    std::string session;
    bool operator==(const RestoreVersion&) const = default;
};
}  // namespace cmd

// The variants in declaration order; index() is the position in the tag list.
using Command = std::variant<cmd::Whoami, cmd::Describe, cmd::CatchUp, cmd::ListDocuments, cmd::OpenDocument,
                             cmd::AddDocument, cmd::SaveDocument, cmd::Markup, cmd::SeedMarkup, cmd::PutMarkup,
                             cmd::DeleteMarkup, cmd::HoldMarkup, cmd::ReleaseMarkup, cmd::CheckOut,
                             cmd::RenewCheckOut, cmd::CheckIn, cmd::CancelCheckOut, cmd::ListHistory,
                             cmd::OpenVersion, cmd::RestoreVersion>;

// "whoami", "describe", "catch_up", ...
std::string_view command_tag(const Command& command);

template <>
struct Codec<Command> {
    static Command read(Cursor& c);
    static void write(Writer& w, const Command& command);
};

// The office command argument of the web interface (argument path). Throws FormError
// with the refusal text, which carries no place.
Command command_from_value(const nlohmann::ordered_json& value);

std::string serialize_command(const Command& command);

}  // namespace vellumo::share
