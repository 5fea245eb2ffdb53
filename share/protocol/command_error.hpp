// CommandError: the refusal of one office command, sent as the "Err" of a reply.
//
// Six variants, internally tagged by "error": "denied", "busy", "stale", "not_found",
// "invalid", "internal". Each carries a Said and an English message; Busy also the
// holder's display name. Written {"error":tag,"said":Said,"message":text} and, for
// Busy only, "holder" last. Read as an object with the tag anywhere (members other
// than the variant's fields ignored; "error" or a field given twice refused; every
// field required) or as [tag, said, message(, holder)]; expectation texts
// "internally tagged enum CommandError", "struct variant CommandError::Busy" and
// "struct variant CommandError::Busy with 3 elements" (2 elements for the others).
//
// The display text of every variant is its message alone.
//
// Any thread; plain values.
#pragma once

#include "protocol/said.hpp"

#include <string>

namespace vellumo::share {

struct CommandError {
    enum class Kind { Denied, Busy, Stale, NotFound, Invalid, Internal };
    Kind kind = Kind::Internal;
    Said said;
    std::string message;
    std::string holder;  // Busy only

    bool operator==(const CommandError&) const = default;
};

// The Internal error for a failure that has no message key of its own:
// "share.err.internal" with "detail" = text, and the text as the message.
CommandError internal_command_error(std::string text);
const std::string& fmt_command_error(const CommandError& e);

template <>
struct Codec<CommandError> {
    static CommandError read(Cursor& c);
    static void write(Writer& w, const CommandError& e);
};

}  // namespace vellumo::share
