// The stored records and the client's argument records: what each reader accepts
// and refuses (on the paths where they are read), and what the writers produce.
#include "helpers.hpp"
#include "records/arguments.hpp"
#include "records/book.hpp"
#include "records/layer.hpp"
#include "records/library.hpp"
#include "records/paired.hpp"
#include "records/summaries.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace vellumo::share {
namespace {

using test::argument_refusal;
using test::buffered_refusal;
using test::read_json;
using test::text_refusal_bare;
using test::write_json;

// Checks how the stored records and the argument records are read, refused and written. A test
// puts its inputs in a table of Case rows, and a helper reads each as the type under test and
// returns "OK" or the refusal, compared word for word. There are two routes with partly different
// wording: records read straight from text, and records read from an already parsed value, as
// arguments are. Written output is compared as exact text, so field order, null fields and
// indentation are part of what is held fixed. The last tests cover the wrapping of refusals for
// IPC arguments and the summaries built for display.
struct Case {
    const char* json;
    const char* expected;  // "OK" or the refusal text without its place
};

// A person in object form with all seven fields; the book table below wraps it in a `people`
// array.
constexpr const char* kPerson =
    R"({"id":1,"login":"ann","display_name":"Ann","role":"editor","password_hash":"$argon2id$x","suspended":false,"created":"2024-01-02T03:04:05.006Z"})";

TEST(BookRecord, ReadingTable) {
    // The table keeps only the pointer from c_str(), so this string has to live as long as the
    // rows do.
    const std::string with_person = std::string(R"({"people": [)") + kPerson + "]}";
    // A record may be an object or an array of its fields in order. A book's array may stop early
    // and the rest take defaults, but a person needs all 7 elements, so 6 are refused. An eighth
    // element in a book's array is reported as trailing characters. Roles are matched by exact
    // case and may also be written as `{"viewer":null}`. Unknown keys are skipped whatever they
    // hold, while a known key given twice is refused.
    const Case cases[] = {
        {"{}", "OK"},
        {"[]", "OK"},
        {R"(["Office"])", "OK"},
        {R"(["a", null, 0, [], [], 5, 1000])", "OK"},
        {R"(["a", null, 0, [], [], 20, null, 1])", "trailing characters"},
        {R"({"versions_kept": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"people": null})", "invalid type: null, expected a sequence"},
        {R"({"devices": {}})", "invalid type: map, expected a sequence"},
        {R"({"library": 5})", "invalid type: integer `5`, expected path string"},
        {R"({"library": null, "name": "x"})", "OK"},
        {R"({"next_id": -7})", "OK"},
        {R"({"next_id": 1.0})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"next_id": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"name": "a", "name": "b"})", "duplicate field `name`"},
        {"\xEF\xBB\xBF{}", "expected value"},
        {"{} x", "trailing characters"},
        {"", "EOF while parsing a value"},
        {R"({"people": [{"id":1,"login":"a","display_name":"A","role":"editor","password_hash":"h","suspended":false}]})",
         "missing field `created`"},
        {R"({"people": [[1,"a","A","viewer","h",true]]})", "invalid length 6, expected struct Person with 7 elements"},
        {with_person.c_str(), "OK"},
        {R"({"people": [[1,"a","A",{"viewer":null},"h",true,"t"]]})", "OK"},
        {R"({"people": [[1,"a","A","Viewer","h",true,"t"]]})",
         "unknown variant `Viewer`, expected one of `editor`, `reviewer`, `viewer`"},
        {R"({"people": [[1,"a","A","viewer","h","true","t"]]})", "invalid type: string \"true\", expected a boolean"},
        {R"({"devices": [{"id":2,"name":"pc","token_hash":"t","paired_at":"p","revoked":false}]})", "OK"},
        {R"({"devices": [[2,"pc","t","p",null]]})", "invalid length 5, expected struct Device with 6 elements"},
        {R"({"devices": [[2,"pc","t","p",null,false]], "extra": [{"deep": [1]}]})", "OK"},
    };
    // The JSON is printed with a failure, since the line number is the same for all rows.
    for (const auto& c : cases) EXPECT_EQ(text_refusal_bare<Book>(c.json), c.expected) << c.json;
}

TEST(BookRecord, ShortArrayTakesDefaultsAndUnknownKeysAreDroppedOnWrite) {
    const Book named = deserialize_book(R"(["Office"])");
    // versions_kept and version_bytes are left out here and take the struct's own defaults, the
    // same ones the reader must use for a short array.
    EXPECT_EQ(named, (Book{"Office", std::nullopt, 0, {}, {}}));

    // `last_seen` is absent from the device and `extra` is no field of a book. The first reads as
    // empty and is written back as null; the second is lost on the next write.
    const Book b = deserialize_book(
        R"({"extra":1,"devices":[{"id":2,"name":"pc","token_hash":"t","paired_at":"p","revoked":false}]})");
    ASSERT_EQ(b.devices.size(), 1u);
    EXPECT_FALSE(b.devices[0].last_seen);
    const std::string text = serialize_book(b);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_NE(text.find("\"last_seen\": null"), std::string::npos);
    // The full text of a default book fixes the order of the fields, the two-space indent and the
    // default of 20 for versions_kept.
    EXPECT_EQ(serialize_book(Book{}),
              "{\n  \"name\": \"\",\n  \"library\": null,\n  \"next_id\": 0,\n  \"people\": [],\n  \"devices\": [],\n"
              "  \"versions_kept\": 20,\n  \"version_bytes\": null\n}");
}

TEST(BookRecord, LibraryPathMustBeUnicode) {
    Book b;
    // The byte 0xff cannot occur in UTF-8. The refusal must come before the assignment, so the
    // book still has no library afterwards.
    EXPECT_THROW(set_library(b, std::string("/home/ann/\xff\xfe")), std::invalid_argument);
    EXPECT_FALSE(b.library);
    set_library(b, std::string("/home/ann/Bibliothèque"));
    EXPECT_EQ(*b.library, "/home/ann/Bibliothèque");
    // A book made some other way still cannot be written with such a path.
    b.library = std::string("\xc3");
    // 0xc3 opens a two-byte character that never gets its second byte. Here set_library was
    // bypassed, so the writer makes the check again and throws instead of producing a file that is
    // not valid UTF-8.
    try {
        serialize_book(b);
        FAIL() << "written";
    } catch (const FormError& e) {
        EXPECT_EQ(e.text(), "path contains invalid UTF-8 characters");
    }
}

TEST(BookRecord, IdentifierCounter) {
    struct Row {
        // The counter holds the last id given, not the next: take_next_id adds one, stores the
        // result and returns it.
        std::int64_t next_id;
        // People and devices draw from the same counter, so the highest id in either list counts.
        // With counter 2, people 1 and 7 and device 3, settling raises the counter to 7 and the
        // next id is 8.
        std::vector<std::int64_t> people, devices;
        std::int64_t next_given;
    };
    const Row rows[] = {
        {0, {}, {}, 1},       // empty book: the first id is 1, never the host's 0
        {1, {1}, {}, 2},      // ordinary
        {-5, {}, {}, 1},      // a negative counter would hand out -4, ... 0
        {2, {1, 7}, {3}, 8},  // a counter below the ids in use
        {3, {}, {9, 4}, 10},
    };
    for (const auto& r : rows) {
        Book b;
        b.next_id = r.next_id;
        // Only the id is set; the other fields keep their defaults, as the counter does not depend
        // on them.
        for (auto id : r.people) b.people.push_back(Person{id});
        for (auto id : r.devices) b.devices.push_back(Device{id});
        // Settling has to come before the first take. Without it the row with counter 2 would give
        // 3, an id that a device already has.
        settle_next_id(b);
        EXPECT_EQ(take_next_id(b), r.next_given) << r.next_id;
        EXPECT_EQ(b.next_id, r.next_given);
    }
    Book full;
    full.next_id = std::numeric_limits<std::int64_t>::max();
    // At the largest value there is no next id. The call throws and leaves the counter as it was,
    // so it cannot wrap round to negative ids.
    EXPECT_THROW(take_next_id(full), std::overflow_error);
    EXPECT_EQ(full.next_id, std::numeric_limits<std::int64_t>::max());
}

TEST(LayerRecord, ReadingTable) {
    // A layer has four fields and may leave any of them out, also in array form. An item is
    // stricter: `[1, 1]` lacks its value and is refused, while `[1, 1, null]` is complete, as null
    // is a value and only the fourth element may be missing. The field `rev` given twice is an
    // error, unlike a repeated id inside `items`.
    const Case cases[] = {
        {"{}", "OK"},
        {"[]", "OK"},
        {"[true, 7]", "OK"},
        {"[true, 7, {}, {}, 1]", "trailing characters"},
        {R"({"items": []})", "invalid type: sequence, expected a map"},
        {R"({"deleted": {"a": -1}})", "invalid value: integer `-1`, expected u64"},
        {R"({"items": {"a": {"version": 1, "rev": 1}}})", "missing field `value`"},
        {R"({"items": {"a": [1, 1]}})", "invalid length 2, expected struct Stored with 4 elements"},
        {R"({"items": {"a": [1, 1, null]}})", "OK"},
        {R"({"rev": 1, "rev": 2})", "duplicate field `rev`"},
        {R"("layer")", "invalid type: string \"layer\", expected struct Layer"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_refusal_bare<Layer>(c.json), c.expected) << c.json;
    // The first two positions fill seeded and rev; both maps stay empty.
    EXPECT_EQ(deserialize_layer("[true, 7]"), (Layer{true, 7, {}, {}}));
}

TEST(LayerRecord, WrittenInIdOrderWithSortedValues) {
    // The id `a` comes twice and the keys of a9's value are out of order, so the output can match
    // only if repeats are resolved and both levels are sorted.
    const Layer l = deserialize_layer(
        R"({"items":{"a9":{"version":1,"rev":1,"value":{"b":1,"a":2}},"a10":{"version":2,"rev":3,"value":null,"updated_by":"Ann"},)"
        R"("a":{"version":1,"rev":1,"value":1},"a":{"version":5,"rev":5,"value":[1.5]}},"deleted":{"z":4,"ab":2}})");
    EXPECT_EQ(l.items.at("a").version, 5u);  // the later of a repeated id
    // Ids are ordered as text, byte by byte: `a`, then `a10`, then `a9`, because `1` sorts before
    // `9`. Unlike the book, a layer is written without spaces or line breaks, and a missing
    // updated_by is written as null.
    EXPECT_EQ(serialize_layer(l),
              R"({"seeded":false,"rev":0,"items":{"a":{"version":5,"rev":5,"value":[1.5],"updated_by":null},)"
              R"("a10":{"version":2,"rev":3,"value":null,"updated_by":"Ann"},)"
              R"("a9":{"version":1,"rev":1,"value":{"a":2,"b":1},"updated_by":null}},"deleted":{"ab":2,"z":4}})");
    EXPECT_EQ(serialize_layer(Layer{}), R"({"seeded":false,"rev":0,"items":{},"deleted":{}})");
}

TEST(LibraryRecords, IndexAndEntryTable) {
    // The number in "invalid length" is the position at which a required element was missing, not
    // the count given. `["a.pdf", 1]` has two elements; the third and fourth may be absent, so
    // reading goes on to the fifth and reports 4. In object form `size` refuses a negative number,
    // whereas the last element of an entry array takes -5.
    const Case cases[] = {
        {"{}", "OK"},
        {"[]", "OK"},
        {"[4]", "OK"},
        {R"({"docs": []})", "invalid type: sequence, expected a map"},
        {R"({"docs": {"d1": ["a.pdf", 1]}})", "invalid length 4, expected struct Entry with 6 elements"},
        {R"({"docs": {"d1": ["a.pdf", 1, null, null, 5, -5]}})", "OK"},
        {R"({"docs": {"d1": {"path": "a", "version": 1, "size": -5, "mtime_ms": 0}}})",
         "invalid value: integer `-5`, expected u64"},
        {R"({"docs": {"d1": {"path": "a", "version": 1, "size": 5}}})", "missing field `mtime_ms`"},
        {R"({"docs": {"d1": {"version": 1, "size": 5, "mtime_ms": 0}}})", "missing field `path`"},
        {R"({"next": 1} })", "trailing characters"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_refusal_bare<Index>(c.json), c.expected) << c.json;

    // The repeated id d2 keeps its later entry, so the path is c.pdf.
    const Index twice = deserialize_index(
        R"({"docs":{"d2":["b.pdf",1,null,null,1,1],"d10":["a.pdf",1,null,null,1,1],"d2":["c.pdf",2,null,null,1,1]}})");
    EXPECT_EQ(twice.docs.at("d2").path, "c.pdf");
    const std::string text = serialize_index(twice);
    // d10 comes before d2 because ids sort as text and not by their number. The quotes in the
    // search keep it from matching part of a longer id.
    EXPECT_LT(text.find("\"d10\""), text.find("\"d2\""));
}

TEST(LibraryRecords, HistoryEntryOnBothPaths) {
    // Only `version` is required. Leaving a field out is not the same as giving null: `size` may
    // be absent but not null, while restored_from may be either. A repeated field is refused even
    // when its first value was null, so the check cannot rest on whether the field is still empty.
    // `kind` takes any string.
    const Case cases[] = {
        {R"({"version": 3})", "OK"},
        {"[5]", "OK"},
        {"[]", "invalid length 0, expected struct HistoryEntry with 8 elements"},
        {R"({"Version": 3})", "missing field `version`"},
        {R"({"version": 3, "version": 3})", "duplicate field `version`"},
        {R"({"version": 3, "saved_by": null, "saved_by": "Ann"})", "duplicate field `saved_by`"},
        {R"({"version": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"version": 2.0})", "invalid type: floating point `2.0`, expected u64"},
        {R"({"version": 2e0})", "invalid type: floating point `2.0`, expected u64"},
        {R"({"version": 1, "size": null})", "invalid type: null, expected u64"},
        {R"({"version": 1, "restored_from": null})", "OK"},
        {R"({"version": 1, "kind": "teleported", "x": [[{"a": [{}]}]]})", "OK"},
    };
    for (const auto& c : cases) {
        // The same rows go through the text reader and the reader of buffered values, which must
        // agree word for word.
        EXPECT_EQ(text_refusal_bare<HistoryEntry>(c.json), c.expected) << c.json;
        EXPECT_EQ(buffered_refusal<HistoryEntry>(c.json), c.expected) << c.json;
    }
    // Nine elements are the one case here where the wording differs. The text reader stops after
    // the eighth field and finds more text; the buffered array already knows its length and can
    // name it.
    const char* nine = "[1, null, null, 0, \"\", null, false, false, 1]";
    EXPECT_EQ(text_refusal_bare<HistoryEntry>(nine), "trailing characters");
    EXPECT_EQ(buffered_refusal<HistoryEntry>(nine), "invalid length 9, expected 8 elements in sequence");

    // Reading the version alone and writing the record back shows the default of each other field.
    const HistoryEntry three = read_json<HistoryEntry>(R"({"version": 3})");
    EXPECT_EQ(
        write_json(three),
        R"({"version":3,"saved_by":null,"saved_at":null,"size":0,"kind":"","restored_from":null,"current":false,"available":false})");
    EXPECT_EQ(text_refusal_bare<std::vector<HistoryEntry>>("{}"), "invalid type: map, expected a sequence");
    // Two entries written as a list and read again must still be two.
    EXPECT_EQ(deserialize_history(serialize_history({three, three})).size(), 2u);
}

TEST(PairedHostRecord, ReadingTable) {
    // The rows are whole lists, so `{}` fails before any host is read. `address` is the last field
    // and the only one that may be missing, which is why four elements pass and three do not. When
    // several fields are missing the first in field order is named: without fingerprint and
    // office, it is fingerprint.
    const Case cases[] = {
        {"[]", "OK"},
        {R"([{"fingerprint":"f","device_token":"t","office":"o","server":"s"}])", "OK"},
        {R"([{"fingerprint":"f","device_token":"t","office":"o","server":"s","address":null,"x":[1]}])", "OK"},
        {R"([["f","t","o","s"]])", "OK"},
        {R"([["f","t","o","s","1.2.3.4:7374"]])", "OK"},
        {R"([["f","t","o"]])", "invalid length 3, expected struct PairedHost with 5 elements"},
        {R"([["f","t","o","s",null,1]])", "trailing characters"},
        {R"([{"fingerprint":"f","device_token":"t","office":"o","office":"p","server":"s"}])",
         "duplicate field `office`"},
        {R"([{"fingerprint":"f","device_token":"t","office":"o","server":"s","address":null,"address":"a"}])",
         "duplicate field `address`"},
        {R"([{"device_token":"t","server":"s"}])", "missing field `fingerprint`"},
        {R"({})", "invalid type: map, expected a sequence"},
        {R"([5])", "invalid type: integer `5`, expected struct PairedHost"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_refusal_bare<std::vector<PairedHost>>(c.json), c.expected) << c.json;
    EXPECT_EQ(serialize_paired_hosts({}), "[]");
    // The list is written with an indent of two, and an absent address still appears as null.
    EXPECT_EQ(serialize_paired_hosts({PairedHost{"f", "t", "o", "s", std::nullopt}}),
              "[\n  {\n    \"fingerprint\": \"f\",\n    \"device_token\": \"t\",\n    \"office\": \"o\",\n"
              "    \"server\": \"s\",\n    \"address\": null\n  }\n]");
}

TEST(ArgumentRecords, NearbyHostAndPersonChange) {
    // On this path surplus elements are reported as "expected fewer elements in array" and not as
    // trailing characters. `addresses` may be left out but not null, while `address` may be null.
    // `["i","o","s",null]` reports length 5: the missing fifth element takes its default and the
    // sixth, the fingerprint, is the first that has none.
    const Case hosts[] = {
        {R"({"instance":"i","office":"o","server":"s","fingerprint":"f","protocol":1})", "OK"},
        {R"({"instance":"i","office":"o","server":"s","address":null,"fingerprint":"f","protocol":1,"more":{}})", "OK"},
        {R"({"instance":"i","office":"o","server":"s","addresses":null,"fingerprint":"f","protocol":1})",
         "invalid type: null, expected a sequence"},
        {R"({"instance":"i","office":"o","fingerprint":"f"})", "missing field `server`"},
        {R"({"instance":"i","office":"o","server":"s","fingerprint":"f","protocol":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"instance":"i","office":"o","server":"s","fingerprint":"f","protocol":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"instance":"i","office":"o","server":"s","fingerprint":"f","protocol":1.5})",
         "invalid type: floating point `1.5`, expected u32"},
        {R"({"instance":"i","office":"o","server":"s","fingerprint":"f","protocol":"1"})",
         "invalid type: string \"1\", expected u32"},
        {R"(["i","o","s",null,["a"],"f",1])", "OK"},
        {R"(["i","o","s",null])", "invalid length 5, expected struct NearbyHost with 7 elements"},
        {R"(["i","o","s",null,[],"f",1,2])", "invalid length 8, expected fewer elements in array"},
        {R"("host")", "invalid type: string \"host\", expected struct NearbyHost"},
    };
    for (const auto& c : hosts) EXPECT_EQ(argument_refusal<NearbyHost>(c.json), c.expected) << c.json;

    // In object form each field may be left out, so `{}` is a valid change. In array form all four
    // places must be there, if only as null; three nulls are refused.
    const Case changes[] = {
        {"{}", "OK"},
        {R"({"role": null, "display_name": "New"})", "OK"},
        {R"({"suspended": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"role": "Editor"})", "unknown variant `Editor`, expected one of `editor`, `reviewer`, `viewer`"},
        {"[null, null, null]", "invalid length 3, expected struct PersonChange with 4 elements"},
        {"[null, null, null, null]", "OK"},
        {"[null, null, null, null, null]", "invalid length 5, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct PersonChange"},
    };
    for (const auto& c : changes) EXPECT_EQ(argument_refusal<PersonChange>(c.json), c.expected) << c.json;
    const PersonChange only_name =
        person_change_from_value(nlohmann::ordered_json::parse(R"({"role": null, "display_name": "New"})"));
    // A null role and the two absent fields end up the same: no value.
    EXPECT_EQ(only_name, (PersonChange{std::string("New"), std::nullopt, std::nullopt, std::nullopt}));
}

// share_execute's command read from the request's text gives what the parsed value
// gives, or leaves the request to the shell's reader.
TEST(ArgumentRecords, TheCommandFromTheTextIsTheCommandFromTheParsedValue) {
    // Folds the three possible results into one string so that they can be compared: the
    // serialized command, "to the shell" when the reader returned nothing, or the text of the
    // refusal.
    const auto outcome = [](auto&& read) -> std::string {
        try {
            const std::optional<Command> c = read();
            return c ? "command " + serialize_command(*c) : std::string("to the shell");
        } catch (const ArgumentRefused& e) {
            return e.what();
        }
    };
    // The rows vary the order of keys, repeat keys at two depths, use the array form and include
    // refused commands such as `Whoami`. The two readers must agree on the refusals too, not only
    // on the commands.
    const char* same[] = {
        R"({"command": {"command": "add_document", "args": {"name": "a.pdf", "bytes": "JVBERi0="}}})",
        R"({"command": {"args": {"bytes": "JVBERi0=", "name": "a.pdf"}, "command": "add_document"}, "x": [1, {}]})",
        R"({"command": {"command": "whoami"}, "command": {"command": "describe"}})",
        R"({"command": {"command": "open_document", "args": {"id": "d1", "id": "d2"}}})",
        R"({"command": ["save_document", {"id": "d1", "base_version": 3, "bytes": "JVBERi0="}]})",
        R"({"command": {"command": "add_document", "args": {"name": "a.pdf", "bytes": "JVBERi0"}}})",
        R"({"command": {"command": "save_document", "args": {"id": "d1", "base_version": -1, "bytes": ""}}})",
        R"({"command": {"command": "Whoami"}})",
        R"({"command": {"command": "open_document", "args": {"id": "café"}}})",
        R"({"command": 7})",
    };
    for (const char* text : same) {
        const auto parsed = nlohmann::ordered_json::parse(text);
        // The expected result comes from the parsed value and is not written into the table. This
        // side always holds a command or throws, so a text reader that hands one of these rows to
        // the shell fails the test.
        const std::string from_value =
            outcome([&] { return std::optional<Command>(command_from_ipc_arg(&parsed, "share_execute", "command")); });
        EXPECT_EQ(outcome([&] { return command_from_ipc_text(text, "share_execute", "command"); }), from_value) << text;
    }
    // In these cases the text reader returns nothing and does not refuse: no `command` key, a
    // payload that is not an object, an object left unclosed, and a command given as an object
    // with the key `$text`.
    for (const char* text :
         {R"({"cmd": 1})", "[1]", R"({"command": {"command": "whoami"})", R"({"command": {"$text": [0, 5]}})"})
        EXPECT_EQ(outcome([&] { return command_from_ipc_text(text, "share_execute", "command"); }), "to the shell")
            << text;
}

TEST(ArgumentRecords, IpcArgumentRefusals) {
    const auto payload = [](const char* json) { return nlohmann::ordered_json::parse(json); };
    const auto refusal = [](auto&& call) -> std::string {
        try {
            call();
            return "OK";
        } catch (const ArgumentRefused& e) {
            return e.what();
        }
    };
    // One payload holds both arguments; each call picks its own key and ignores the others.
    const auto args = payload(R"({"command": ["whoami", null], "role": {"reviewer": {}}, "other": 1})");
    EXPECT_EQ(refusal([&] { command_from_ipc_arg(&args, "share_execute", "command"); }), "OK");
    // A null pointer stands for a call whose payload was raw bytes, and the message says so. A
    // JSON payload without the key gets a different one, checked next.
    EXPECT_EQ(refusal([&] { command_from_ipc_arg(nullptr, "share_execute", "command"); }),
              "invalid args `command` for command `share_execute`: command share_execute expected a value for key "
              "command but the IPC call used a bytes payload");
    const auto none = payload(R"({"cmd": 1})");
    EXPECT_EQ(refusal([&] { command_from_ipc_arg(&none, "share_execute", "command"); }),
              "invalid args `command` for command `share_execute`: command share_execute missing required key command");
    const auto bad = payload(R"({"command": {"command": "Whoami"}})");
    // The message lists the known commands in a fixed order, so a command added, renamed or moved
    // changes this text.
    EXPECT_EQ(refusal([&] { command_from_ipc_arg(&bad, "share_execute", "command"); }),
              "invalid args `command` for command `share_execute`: unknown variant `Whoami`, expected one of "
              "`whoami`, `describe`, `catch_up`, `list_documents`, `open_document`, `add_document`, "
              "`save_document`, `markup`, `seed_markup`, `put_markup`, `delete_markup`, `hold_markup`, "
              "`release_markup`, `check_out`, `renew_check_out`, `check_in`, `cancel_check_out`, `list_history`, "
              "`open_version`, `restore_version`");
    // The role argument: {"viewer": null} is taken; an empty object as the value is not.
    EXPECT_EQ(refusal([&] { role_from_ipc_arg(&args, "share_add_person"); }),
              "invalid args `role` for command `share_add_person`: invalid type: map, expected unit");
    // The variant's content has to be null. `{"reviewer": {}}` was refused above because an empty
    // object is still a map.
    const auto viewer = payload(R"({"role": {"viewer": null}})");
    EXPECT_EQ(role_from_ipc_arg(&viewer, "share_add_person"), Role::Viewer);
    // The caller names only the command; the key `host` in the message comes from the function
    // itself.
    EXPECT_EQ(refusal([&] { nearby_host_from_ipc_arg(&none, "share_pair"); }),
              "invalid args `host` for command `share_pair`: command share_pair missing required key host");
}

TEST(StatusRecords, SummariesAndResponses) {
    // The negative id and the quotes in the name check that the summary passes ids on unchanged
    // and escapes names.
    Person p{-3, "ann", "Ann \"A\"", Role::Viewer, "$argon2id$secret", true, "t"};
    std::string out;
    Writer w(out);
    // Each write call adds one object to the open array, and the writer puts the commas between
    // them.
    w.begin_array();
    write_person_summary(w, person_summary(p));
    write_device_summary(w, device_summary(Device{4, "pc", "hash", "t0", std::nullopt, false}));
    write_connected_peer(w, ConnectedPeer{"Ann", "pc", std::nullopt});
    w.end_array();
    EXPECT_EQ(
        out,
        R"([{"id":-3,"login":"ann","display_name":"Ann \"A\"","role":"viewer","suspended":true},)"
        R"({"id":4,"name":"pc","paired_at":"t0","last_seen":null},{"person":"Ann","device":"pc","address":null}])");
    // The person's password hash and the device's token hash must not reach a summary; this search
    // holds for the password even if the expected text above is edited.
    EXPECT_EQ(out.find("argon2"), std::string::npos);
    // A response without content has no `args` key, while an empty document list still carries
    // `args` as an empty array.
    EXPECT_EQ(serialize_response_for_ui(resp::Done{}), R"({"response":"done"})");
    EXPECT_EQ(serialize_response_for_ui(resp::Documents{}), R"({"response":"documents","args":[]})");
}

}  // namespace
}  // namespace vellumo::share
