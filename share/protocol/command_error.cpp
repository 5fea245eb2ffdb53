/*
 * Reads and writes the refusal of a command, using the number of its Kind as the index of the tag,
 * the variant name and the record form. One struct serves all variants, and the form picked by the
 * index decides which of its fields travel.
 */
#include "protocol/command_error.hpp"

#include <array>

namespace vellumo::share {

namespace {

// Same order as Kind, since positions are cast to it and back.
constexpr std::array<std::string_view, 6> kTags = {"denied", "busy", "stale", "not_found", "invalid", "internal"};
constexpr std::array<std::string_view, 6> kNames = {"Denied", "Busy", "Stale", "NotFound", "Invalid", "Internal"};

const RecordForm<CommandError>& form(std::size_t index) {
    static const std::array<RecordForm<CommandError>, 6> forms = [] {
        std::array<RecordForm<CommandError>, 6> out;
        for (std::size_t i = 0; i < 6; ++i) {
            out[i].expecting = "struct variant CommandError::" + std::string(kNames[i]);
            out[i].fields = {field<&CommandError::said>("said"), field<&CommandError::message>("message")};
            // Index 1 is Busy; for the other kinds holder is neither written nor required.
            if (i == 1) out[i].fields.push_back(field<&CommandError::holder>("holder"));
        }
        return out;
    }();
    return forms[index];
}

}  // namespace

CommandError internal_command_error(std::string text) {
    CommandError e;
    e.kind = CommandError::Kind::Internal;
    // Has to come before the move below, after which text can no longer be relied on.
    e.said = said_with_str(said("share.err.internal"), "detail", text);
    e.message = std::move(text);
    return e;
}

const std::string& fmt_command_error(const CommandError& e) { return e.message; }

CommandError Codec<CommandError>::read(Cursor& c) {
    return read_internal<CommandError>(c, "CommandError", "error", kTags, false, [](Cursor& rest, std::size_t index) {
        CommandError e;
        // The tag is not a field of the form, so kind is set first and read_record fills in the
        // rest.
        e.kind = static_cast<CommandError::Kind>(index);
        return read_record(rest, form(index), std::move(e));
    });
}

void Codec<CommandError>::write(Writer& w, const CommandError& e) {
    w.begin_object();
    w.key("error");
    w.string(kTags[static_cast<std::size_t>(e.kind)]);
    // Adds the fields to the object already open, beside "error" rather than nested under a key.
    write_fields(w, form(static_cast<std::size_t>(e.kind)), e);
    w.end_object();
}

}  // namespace vellumo::share
