/*
 * Turns a Command into JSON and back, with the variant's index tying the parts together: it
 * selects the tag when writing, and the tag's position selects the argument reader when reading.
 * The readers sit in a table of functions generated at compile time, while writing visits the
 * alternative held. Both directions share one record form per argument type. A new command
 * therefore needs the same position in the variant and in both name lists.
 */
#include "protocol/command.hpp"

#include <array>

namespace vellumo::share {

namespace {

// Must follow the order of the alternatives in Command: "catch_up" at position 2 stands for
// cmd::CatchUp, alternative 2. Swapping two entries still compiles, but each tag would then be
// read as the other command.
constexpr std::array<std::string_view, 20> kTags = {
    "whoami",        "describe",     "catch_up",    "list_documents",  "open_document",
    "add_document",  "save_document", "markup",     "seed_markup",     "put_markup",
    "delete_markup", "hold_markup",  "release_markup", "check_out",    "renew_check_out",
    "check_in",      "cancel_check_out", "list_history", "open_version", "restore_version"};
// Read only for the variants without arguments, to name them in refusals. The argument records get
// their names from the macro below.
constexpr std::array<std::string_view, 20> kNames = {
    "Whoami",       "Describe",    "CatchUp",    "ListDocuments", "OpenDocument",
    "AddDocument",  "SaveDocument", "Markup",    "SeedMarkup",    "PutMarkup",
    "DeleteMarkup", "HoldMarkup",  "ReleaseMarkup", "CheckOut",   "RenewCheckOut",
    "CheckIn",      "CancelCheckOut", "ListHistory", "OpenVersion", "RestoreVersion"};

// The closing false rules out the array form, so arguments are accepted as an object only.
template <typename R>
RecordForm<R> args_form(std::string_view name, std::vector<Field<R>> fields) {
    return RecordForm<R>{"struct variant Command::" + std::string(name), std::move(fields), false};
}

// The argument record of each variant with arguments.
template <typename R>
const RecordForm<R>& form();

// Defines form<T>() for one argument type, building the form on the first call and returning the
// same object afterwards. The type name is also turned into text, so CatchUp yields the
// expectation "struct variant Command::CatchUp". The field list is variadic because it contains
// commas.
#define VELLUMO_ARGS_FORM(Type, ...)                                                      \
    template <>                                                                           \
    const RecordForm<cmd::Type>& form<cmd::Type>() {                                      \
        static const RecordForm<cmd::Type> f = args_form<cmd::Type>(#Type, {__VA_ARGS__}); \
        return f;                                                                         \
    }

using namespace cmd;
// Each list keeps the declaration order of its struct, which is the order the keys are written in.
// The variants without arguments have no entry here.
VELLUMO_ARGS_FORM(CatchUp, field<&CatchUp::seen>("seen"))
VELLUMO_ARGS_FORM(OpenDocument, field<&OpenDocument::id>("id"))
VELLUMO_ARGS_FORM(AddDocument, field<&AddDocument::name>("name"), field<&AddDocument::bytes>("bytes"))
VELLUMO_ARGS_FORM(SaveDocument, field<&SaveDocument::id>("id"), field<&SaveDocument::base_version>("base_version"),
                  field<&SaveDocument::bytes>("bytes"))
VELLUMO_ARGS_FORM(Markup, field<&Markup::id>("id"), field<&Markup::since>("since"))
VELLUMO_ARGS_FORM(SeedMarkup, field<&SeedMarkup::id>("id"), field<&SeedMarkup::items>("items"))
VELLUMO_ARGS_FORM(PutMarkup, field<&PutMarkup::id>("id"), field<&PutMarkup::item>("item"),
                  field<&PutMarkup::base_version>("base_version"), field<&PutMarkup::value>("value"),
                  field<&PutMarkup::session>("session"))
VELLUMO_ARGS_FORM(DeleteMarkup, field<&DeleteMarkup::id>("id"), field<&DeleteMarkup::item>("item"),
                  field<&DeleteMarkup::base_version>("base_version"), field<&DeleteMarkup::session>("session"))
VELLUMO_ARGS_FORM(HoldMarkup, field<&HoldMarkup::id>("id"), field<&HoldMarkup::item>("item"),
                  field<&HoldMarkup::session>("session"))
VELLUMO_ARGS_FORM(ReleaseMarkup, field<&ReleaseMarkup::id>("id"), field<&ReleaseMarkup::item>("item"),
                  field<&ReleaseMarkup::session>("session"))
VELLUMO_ARGS_FORM(CheckOut, field<&CheckOut::id>("id"), field<&CheckOut::base_version>("base_version"),
                  field<&CheckOut::session>("session"))
VELLUMO_ARGS_FORM(RenewCheckOut, field<&RenewCheckOut::id>("id"), field<&RenewCheckOut::session>("session"))
VELLUMO_ARGS_FORM(CheckIn, field<&CheckIn::id>("id"), field<&CheckIn::base_version>("base_version"),
                  field<&CheckIn::bytes>("bytes"), field<&CheckIn::markup>("markup"),
                  field<&CheckIn::session>("session"))
VELLUMO_ARGS_FORM(CancelCheckOut, field<&CancelCheckOut::id>("id"), field<&CancelCheckOut::session>("session"))
VELLUMO_ARGS_FORM(ListHistory, field<&ListHistory::id>("id"))
VELLUMO_ARGS_FORM(OpenVersion, field<&OpenVersion::id>("id"), field<&OpenVersion::version>("version"))
VELLUMO_ARGS_FORM(RestoreVersion, field<&RestoreVersion::id>("id"), field<&RestoreVersion::version>("version"),
                  field<&RestoreVersion::base_version>("base_version"), field<&RestoreVersion::session>("session"))
#undef VELLUMO_ARGS_FORM

template <typename R>
constexpr bool kUnit = std::is_same_v<R, Whoami> || std::is_same_v<R, Describe> || std::is_same_v<R, ListDocuments>;

// One instantiation exists per alternative, which lets a tag known only at run time lead to a type
// fixed at compile time.
template <std::size_t I>
Command read_content(Cursor& c) {
    using R = std::variant_alternative_t<I, Command>;
    // This has to be decided at compile time: form<Whoami>() is declared but never defined, so an
    // ordinary if would still refer to it and fail to link.
    if constexpr (kUnit<R>) {
        read_unit_content(c, "Command", kNames[I]);
        return Command{std::in_place_index<I>};
    } else {
        return Command{std::in_place_index<I>, read_record(c, form<R>())};
    }
}

template <std::size_t... I>
constexpr auto content_table(std::index_sequence<I...>) {
    return std::array<Command (*)(Cursor&), sizeof...(I)>{&read_content<I>...};
}
// The 20 must equal the number of alternatives and tags. A larger number does not compile, and a
// smaller one leaves the last tags without a reader.
constexpr auto kContent = content_table(std::make_index_sequence<20>{});

const AdjacentForm kForm{"Command", "command", "args", kTags};

}  // namespace

// A variant left valueless by an exception has no valid index, so the command must hold an
// alternative.
std::string_view command_tag(const Command& command) { return kTags[command.index()]; }

Command Codec<Command>::read(Cursor& c) {
    // The first function reads the args when they are present; the second decides what happens
    // when they are missing. An empty optional from it means that this tag cannot do without them.
    return read_adjacent<Command>(
        c, kForm, [](Cursor& content, std::size_t tag) { return kContent[tag](content); },
        [](std::size_t tag) -> std::optional<Command> {
            // Positions 0, 1 and 3 are whoami, describe and list_documents, and must stay in step
            // with kUnit. For catch_up, position 2, the default applies and the missing args are
            // refused.
            switch (tag) {
            case 0: return Command{std::in_place_index<0>};
            case 1: return Command{std::in_place_index<1>};
            case 3: return Command{std::in_place_index<3>};
            default: return std::nullopt;
            }
        });
}

void Codec<Command>::write(Writer& w, const Command& command) {
    w.begin_object();
    w.key("command");
    w.string(command_tag(command));
    std::visit(
        [&](const auto& record) {
            using R = std::decay_t<decltype(record)>;
            // A variant without arguments gets no "args" key at all, not even null. An OpenVersion
            // with id "a" and version 3 gives
            // {"command":"open_version","args":{"id":"a","version":3}}.
            if constexpr (!kUnit<R>) {
                w.key("args");
                write_record(w, form<R>(), record);
            }
        },
        command);
    w.end_object();
}

// Runs the same codec over an already parsed value, so tags and arguments follow one set of rules
// on both paths.
Command command_from_value(const nlohmann::ordered_json& value) {
    return read_argument(value, [](Cursor& c) { return Codec<Command>::read(c); });
}

std::string serialize_command(const Command& command) {
    std::string out;
    Writer w(out);
    Codec<Command>::write(w, command);
    return out;
}

}  // namespace vellumo::share
