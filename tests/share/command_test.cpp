// Commands and requests on the text, buffered and argument paths.
#include "helpers.hpp"
#include "protocol/envelope.hpp"

#include <gtest/gtest.h>

namespace vellumo::share {
namespace {

using test::argument_refusal;
using test::read_arg;
using test::read_json;
using test::text_refusal;
using test::text_refusal_bare;

// Tail of the unknown-variant message, which lists the accepted tags in a fixed order. Two rows of
// the envelope table build their expected text from it, while the row for "nope" writes the same
// list out in full, so a tag added, renamed or moved has to change in both places.
constexpr const char* kTagList =
    "one of `whoami`, `describe`, `catch_up`, `list_documents`, `open_document`, `add_document`, `save_document`, "
    "`markup`, `seed_markup`, `put_markup`, `delete_markup`, `hold_markup`, `release_markup`, `check_out`, "
    "`renew_check_out`, `check_in`, `cancel_check_out`, `list_history`, `open_version`, `restore_version`";

// The two paths need separate columns because the text path meets keys and brackets as they come,
// while the argument path starts from a value already parsed, where a repeated key has collapsed
// to its last entry and an array's length is known.
struct Case {
    const char* json;
    const char* text;      // refusal on the text path (no place), or "OK"
    // A null pointer here means that the argument path is not checked for the row. The text column
    // has no such escape, since both loops compare it unconditionally.
    const char* argument;  // refusal on the argument path, or "OK"
};

// Covers the wrapper around a command: an object with command and args in either order, or an
// array of tag and arguments. Unknown keys such as x are passed over. When args comes first, its
// content has to be kept until the tag says which record to read, which is why the last row is
// refused for the tag "nope" and not for the number given as id.
TEST(ShareCommand, EnvelopeTable) {
    // Tags match exactly, so CatchUp is refused where catch_up is taken. These two strings must
    // stay alive until the loop ends, because the table stores their c_str() pointers and not
    // copies.
    const std::string unknown_catchup = std::string("unknown variant `CatchUp`, expected ") + kTagList;
    const std::string unknown_whoami = std::string("unknown variant `Whoami`, expected ") + kTagList;
    // A missing or null args passes for whoami, but an empty object is refused as a map. For
    // catch_up, leaving out args names args, and an empty object names seen. The paths part where
    // structure matters: for ["whoami",null,1] the text path stops at the third element with
    // "trailing characters", while the argument path reports length 3. Two command keys are a
    // duplicate in text, but as an argument describe replaces whoami and is accepted.
    const Case cases[] = {
        {R"({"command":"whoami"})", "OK", "OK"},
        {R"({"command":"whoami","args":null})", "OK", "OK"},
        {R"({"args":null,"command":"whoami"})", "OK", "OK"},
        {R"(["whoami",null])", "OK", "OK"},
        {R"(["whoami"])", "invalid length 1, expected adjacently tagged enum Command",
         "invalid length 1, expected adjacently tagged enum Command"},
        {R"([])", "invalid length 0, expected adjacently tagged enum Command",
         "invalid length 0, expected adjacently tagged enum Command"},
        {R"(["whoami",null,1])", "trailing characters", "invalid length 3, expected fewer elements in array"},
        {R"(["whoami",null,])", "trailing comma", nullptr},
        {R"({"command":"whoami","args":{}})", "invalid type: map, expected unit variant Command::Whoami",
         "invalid type: map, expected unit variant Command::Whoami"},
        {R"({"command":"catch_up"})", "missing field `args`", "missing field `args`"},
        {R"({"command":"catch_up","args":{}})", "missing field `seen`", "missing field `seen`"},
        {R"({"command":"catch_up","args":{"seen":3,"seen":4}})", "duplicate field `seen`", "OK"},
        {R"({"args":{"seen":3},"command":"catch_up"})", "OK", "OK"},
        {R"({"x":[1,{"y":null}],"command":"catch_up","z":1,"args":{"seen":3},"w":"v"})", "OK", "OK"},
        {R"({"command":"catch_up","args":[3]})", "invalid type: sequence, expected struct variant Command::CatchUp",
         "invalid type: sequence, expected struct variant Command::CatchUp"},
        {R"({})", "missing field `command`", "missing field `command`"},
        {R"({"x":1})", "missing field `command`", "missing field `command`"},
        {R"({"args":{"seen":3}})", "missing field `command`", "missing field `command`"},
        {R"({"command":"whoami","command":"describe"})", "duplicate field `command`", "OK"},
        {R"({"command":"catch_up","args":{"seen":1},"command":"whoami"})", "duplicate field `command`", nullptr},
        {R"({"args":{"seen":1},"args":{"seen":2},"command":"catch_up"})", "duplicate field `args`", "OK"},
        {R"({"command":"catch_up","args":{"seen":1},"args":null})", "duplicate field `args`", nullptr},
        {R"({"command":"CatchUp"})", unknown_catchup.c_str(), unknown_catchup.c_str()},
        {R"({"command":"Whoami"})", unknown_whoami.c_str(), unknown_whoami.c_str()},
        {R"({"command":{"describe":null}})", "OK", "OK"},
        {R"({"command":{"describe":1}})", "invalid type: integer `1`, expected unit",
         "invalid type: integer `1`, expected unit"},
        {R"({"command":{"describe":{}}})", "invalid type: map, expected unit", "invalid type: map, expected unit"},
        {R"({"command":{}})", "expected value", "invalid value: map, expected map with a single key"},
        {R"({"command":{"describe":null,"whoami":null}})", "expected value",
         "invalid value: map, expected map with a single key"},
        {R"({"command":5})", "expected value", "invalid type: integer `5`, expected string or map"},
        {R"({"command":null})", "expected value", "invalid type: null, expected string or map"},
        {R"([{"whoami":null},null])", "invalid type: map, expected variant identifier",
         "invalid type: map, expected variant identifier"},
        {R"("whoami")", "invalid type: string \"whoami\", expected adjacently tagged enum Command",
         "invalid type: string \"whoami\", expected adjacently tagged enum Command"},
        {R"(5)", "invalid type: integer `5`, expected adjacently tagged enum Command",
         "invalid type: integer `5`, expected adjacently tagged enum Command"},
        {R"(null)", "invalid type: null, expected adjacently tagged enum Command",
         "invalid type: null, expected adjacently tagged enum Command"},
        {R"({"command":"open_document","args":{"id":"d1","extra":true}})", "OK", "OK"},
        {R"({"command":"open_document","args":["d1"]})",
         "invalid type: sequence, expected struct variant Command::OpenDocument",
         "invalid type: sequence, expected struct variant Command::OpenDocument"},
        {R"({"args":{"id":5},"command":"nope"})", "unknown variant `nope`, expected " "one of `whoami`, `describe`, `catch_up`, `list_documents`, `open_document`, `add_document`, `save_document`, `markup`, `seed_markup`, `put_markup`, `delete_markup`, `hold_markup`, `release_markup`, `check_out`, `renew_check_out`, `check_in`, `cancel_check_out`, `list_history`, `open_version`, `restore_version`",
         "unknown variant `nope`, expected one of `whoami`, `describe`, `catch_up`, `list_documents`, `open_document`, `add_document`, `save_document`, `markup`, `seed_markup`, `put_markup`, `delete_markup`, `hold_markup`, `release_markup`, `check_out`, `renew_check_out`, `check_in`, `cancel_check_out`, `list_history`, `open_version`, `restore_version`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_refusal_bare<Command>(c.json), c.text) << c.json;
        if (c.argument) {
            EXPECT_EQ(argument_refusal<Command>(c.json), c.argument) << c.json;
        }
    }
}

// Looks inside args, where a command's record has its own required fields. Unknown keys are
// ignored, as "more" shows, and names are case-sensitive: "ID" counts as unknown, so the refusal
// is a missing id. An array in place of the record is refused, although the envelope itself may be
// an array.
TEST(ShareCommand, ArgumentRecordTable) {
    // With several fields absent, the first in record order is named: put_markup with {} reports
    // id, and with just an id it reports item. A wrong type is reported before a missing field, so
    // {"id":5} for hold_markup complains about the integer. With two wrong types the visiting
    // order decides: {"session":1,"id":2} fails on 1 in text order, but on 2 as an argument, where
    // id is visited before session.
    const Case cases[] = {
        // Document commands.
        {R"({"command":"check_out","args":{"id":"d","base_version":1,"session":"s","more":[1,2]}})", "OK", "OK"},
        {R"({"command":"check_in","args":{}})", "missing field `id`", "missing field `id`"},
        {R"({"command":"check_out","args":{"id":"d","session":"s"}})", "missing field `base_version`",
         "missing field `base_version`"},
        {R"({"command":"check_in","args":{"id":"d","base_version":1,"bytes":""}})", "missing field `markup`",
         "missing field `markup`"},
        {R"({"command":"check_in","args":{"id":"d","base_version":1,"markup":[]}})", "missing field `bytes`",
         "missing field `bytes`"},
        {R"({"command":"restore_version","args":{"version":"3"}})", "invalid type: string \"3\", expected u64",
         "invalid type: string \"3\", expected u64"},
        {R"({"command":"catch_up","args":{"seen":18446744073709551615}})", "OK", "OK"},
        {R"({"command":"catch_up","args":{"seen":18446744073709551616}})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64", nullptr},
        {R"({"command":"open_version","args":{"id":"d","version":4.0}})",
         "invalid type: floating point `4.0`, expected u64", "invalid type: floating point `4.0`, expected u64"},
        {R"({"command":"open_version","args":{"id":"d","version":4e0}})",
         "invalid type: floating point `4.0`, expected u64", "invalid type: floating point `4.0`, expected u64"},
        {R"({"command":"open_version","args":{"id":"d","version":-1}})", "invalid value: integer `-1`, expected u64",
         "invalid value: integer `-1`, expected u64"},
        {R"({"command":"open_version","args":{"id":"d","version":null}})", "invalid type: null, expected u64",
         "invalid type: null, expected u64"},
        {R"({"command":"add_document","args":{"name":"a.pdf","bytes":""}})", "OK", "OK"},
        {R"({"command":"add_document","args":{"name":"a.pdf","bytes":"QQ"}})", "Invalid padding", "Invalid padding"},
        {R"({"command":"add_document","args":{"name":"a.pdf","bytes":"-_8="}})", "Invalid symbol 45, offset 0.",
         "Invalid symbol 45, offset 0."},
        {R"({"command":"add_document","args":{"name":"a.pdf","bytes":"QR=="}})", "Invalid last symbol 82, offset 1.",
         "Invalid last symbol 82, offset 1."},
        {R"({"command":"add_document","args":{"name":"a.pdf","bytes":[65]}})",
         "invalid type: sequence, expected a string", "invalid type: sequence, expected a string"},
        {R"({"command":"check_in","args":{"id":"d","base_version":1,"bytes":"","markup":{},"session":"s"}})",
         "invalid type: map, expected a sequence", "invalid type: map, expected a sequence"},
        {R"({"command":"check_in","args":{"id":"d","base_version":1,"bytes":"","markup":null,"session":"s"}})",
         "invalid type: null, expected a sequence", "invalid type: null, expected a sequence"},
        {R"({"command":"check_out","args":["d",1,"s"]})",
         "invalid type: sequence, expected struct variant Command::CheckOut",
         "invalid type: sequence, expected struct variant Command::CheckOut"},
        {R"({"command":"renew_check_out","args":{"id":"d","session":"a","session":"b"}})",
         "duplicate field `session`", "OK"},
        {R"({"command":"renew_check_out","args":{"session":1,"id":2}})", "invalid type: integer `1`, expected a string",
         "invalid type: integer `2`, expected a string"},
        {R"({"command":"open_document","args":{"ID":"d"}})", "missing field `id`", "missing field `id`"},
        // Markup commands.
        {R"({"command":"markup","args":{"id":"d","since":0}})", "OK", "OK"},
        {R"({"command":"markup","args":{"id":"d","since":1e2}})",
         "invalid type: floating point `100.0`, expected u64", "invalid type: floating point `100.0`, expected u64"},
        {R"({"command":"markup","args":["d",3]})", "invalid type: sequence, expected struct variant Command::Markup",
         "invalid type: sequence, expected struct variant Command::Markup"},
        {R"({"command":"markup","args":null})", "invalid type: null, expected struct variant Command::Markup",
         "invalid type: null, expected struct variant Command::Markup"},
        {R"({"command":"markup","args":"d"})", "invalid type: string \"d\", expected struct variant Command::Markup",
         "invalid type: string \"d\", expected struct variant Command::Markup"},
        {R"({"command":"put_markup","args":{"id":"d","item":"i","base_version":0,"value":null,"session":"s"}})", "OK",
         "OK"},
        {R"({"command":"put_markup","args":{"id":"d","item":"i","base_version":0,"session":"s"}})",
         "missing field `value`", "missing field `value`"},
        {R"({"command":"put_markup","args":{}})", "missing field `id`", "missing field `id`"},
        {R"({"command":"put_markup","args":{"id":"d"}})", "missing field `item`", "missing field `item`"},
        {R"({"command":"hold_markup","args":{"id":5}})", "invalid type: integer `5`, expected a string",
         "invalid type: integer `5`, expected a string"},
        {R"({"command":"markup","args":{"Id":"d","Since":1}})", "missing field `id`", "missing field `id`"},
        {R"({"command":"hold_markup","args":{"id":"d","item":"a","item":"b","session":"s"}})",
         "duplicate field `item`", "OK"},
        {R"({"command":"seed_markup","args":{"id":"d","items":[]}})", "OK", "OK"},
        {R"({"command":"seed_markup","args":{"id":"d","items":null}})", "invalid type: null, expected a sequence",
         "invalid type: null, expected a sequence"},
        {R"({"command":"markup","args":{"since":"1","id":2}})", "invalid type: string \"1\", expected u64",
         "invalid type: integer `2`, expected a string"},
    };
    // Base64 refusals surface unchanged as the command's refusal: "QQ" in bytes gives "Invalid
    // padding" on both paths, the message the decoder's own tests expect. An empty string is valid
    // and stands for no bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(text_refusal_bare<Command>(c.json), c.text) << c.json;
        // Skips the argument check for 18446744073709551616, one past the largest u64. The text
        // path takes that number as floating point and refuses its type, whereas
        // 18446744073709551615 still passes. Being whole does not help a number written as a
        // float: 4.0, 4e0 and 1e2 are refused too, while -1 is an integer with an invalid value.
        if (c.argument) {
            EXPECT_EQ(argument_refusal<Command>(c.json), c.argument) << c.json;
        }
    }
}

TEST(ShareCommand, ReadsTheSameOnEveryPath) {
    const char* texts[] = {
        R"({"command":"save_document","args":{"bytes":"QUJD","id":"d","base_version":7,"session":"x"}})",
        R"({"args":{"id":"d","base_version":7,"bytes":"QUJD"},"command":"save_document"})",
        R"(["save_document",{"id":"d","base_version":7,"bytes":"QUJD"}])",
        R"({"args":{"id":"\u0064","base_version":7,"bytes":"\u0051UJD"},"command":"save_document"})",
    };
    // QUJD holds the six-bit values 16, 20, 9 and 3, which join into the bytes 65, 66 and 67.
    const Command expected = cmd::SaveDocument{"d", 7, Bytes{'A', 'B', 'C'}};
    for (const char* t : texts) {
        EXPECT_EQ(read_json<Command>(t), expected) << t;
        EXPECT_EQ(read_arg<Command>(t), expected) << t;
    }
    // The same record under two tags gives two variants.
    EXPECT_TRUE(std::holds_alternative<cmd::OpenDocument>(read_json<Command>(R"({"command":"open_document","args":{"id":"d"}})")));
    EXPECT_TRUE(std::holds_alternative<cmd::ListHistory>(read_json<Command>(R"({"command":"list_history","args":{"id":"d"}})")));
    // Renew and cancel take the same two keys here, and hold and release the same three. A reader
    // that mixed up a pair would still fill the fields without complaint, so the alternative held
    // is what has to be checked.
    EXPECT_TRUE(std::holds_alternative<cmd::RenewCheckOut>(read_json<Command>(R"({"command":"renew_check_out","args":{"id":"d","session":"s"}})")));
    EXPECT_TRUE(std::holds_alternative<cmd::CancelCheckOut>(read_json<Command>(R"({"command":"cancel_check_out","args":{"id":"d","session":"s"}})")));
    EXPECT_TRUE(std::holds_alternative<cmd::HoldMarkup>(read_json<Command>(R"({"command":"hold_markup","args":{"id":"d","item":"i","session":"s"}})")));
    EXPECT_TRUE(std::holds_alternative<cmd::ReleaseMarkup>(read_json<Command>(R"({"command":"release_markup","args":{"id":"d","item":"i","session":"s"}})")));
    // On the argument path the last of a key given twice counts.
    const auto renew = std::get<cmd::RenewCheckOut>(read_arg<Command>(R"({"command":"renew_check_out","args":{"id":"d","session":"a","session":"b"}})"));
    EXPECT_EQ(renew.session, "b");
}

TEST(ShareCommand, FreeValuesInsideArguments) {
    // The elements of items are arbitrary JSON values, not checked against a record. That changes
    // the rule for repeats: a key given twice in a record is refused on the text path, but inside
    // a free value the last one wins, so "a":2,"a":3 leaves 3.
    const auto seed = std::get<cmd::SeedMarkup>(
        read_json<Command>(R"({"command":"seed_markup","args":{"id":"d","items":[1,"t",null,{"b":1,"a":2,"a":3}]}})"));
    ASSERT_EQ(seed.items.size(), 4u);
    // Array order survives the round trip, object order does not: b came in before a, yet a is
    // written first.
    EXPECT_EQ(serialize_command(seed), R"({"command":"seed_markup","args":{"id":"d","items":[1,"t",null,{"a":3,"b":1}]}})");
}

TEST(ShareCommand, WritesTagFirstAndEveryKey) {
    // Commands without arguments get no args key at all. For the others, zero, empty bytes, an
    // empty list and null are written out and not left off, because the reader refuses an absent
    // seen, bytes, markup or value as a missing field. The text is compact, with the fields in
    // record order.
    const std::pair<Command, const char*> cases[] = {
        {cmd::Whoami{}, R"({"command":"whoami"})"},
        {cmd::ListDocuments{}, R"({"command":"list_documents"})"},
        {cmd::CatchUp{12}, R"({"command":"catch_up","args":{"seen":12}})"},
        {cmd::CatchUp{0}, R"({"command":"catch_up","args":{"seen":0}})"},
        {cmd::SaveDocument{"d", 3, Bytes{0x41}}, R"({"command":"save_document","args":{"id":"d","base_version":3,"bytes":"QQ=="}})"},
        {cmd::AddDocument{"n", {}}, R"({"command":"add_document","args":{"name":"n","bytes":""}})"},
        {cmd::CheckIn{"d", 1, {}, {}, "s"}, R"({"command":"check_in","args":{"id":"d","base_version":1,"bytes":"","markup":[],"session":"s"}})"},
        {cmd::PutMarkup{"d", "i", 0, nullptr, "s"}, R"({"command":"put_markup","args":{"id":"d","item":"i","base_version":0,"value":null,"session":"s"}})"},
        {cmd::RestoreVersion{"d", 2, 5, "s"}, R"({"command":"restore_version","args":{"id":"d","version":2,"base_version":5,"session":"s"}})"},
    };
    for (const auto& [command, expected] : cases) {
        EXPECT_EQ(serialize_command(command), expected);
        EXPECT_EQ(read_json<Command>(expected), command) << expected;
    }
}

TEST(ShareRequest, Forms) {
    // A request may be an array of id and command as well as an object with those keys, and the id
    // obeys the same u64 rules as command arguments.
    EXPECT_EQ(parse_request(R"([5,{"command":"whoami"}])").id, 5u);
    EXPECT_EQ(text_refusal_bare<Request>("[5]"), "invalid length 1, expected struct Request with 2 elements");
    EXPECT_EQ(text_refusal_bare<Request>(R"({"id":-1,"command":"whoami"})"), "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(text_refusal_bare<Request>(R"({"id":1.5,"command":"whoami"})"),
              "invalid type: floating point `1.5`, expected u64");
    EXPECT_EQ(text_refusal_bare<Request>(R"({})"), "missing field `id`");
    // The same message comes from two depths: here a third element inside the command's array, in
    // the next check an x after the request's closing brace. The whole text must be consumed, so a
    // complete request with something behind it is still refused.
    EXPECT_EQ(text_refusal_bare<Request>(R"({"id":1,"command":["whoami",null,1]})"), "trailing characters");
    EXPECT_EQ(text_refusal_bare<Request>(R"({"id":1,"command":{"command":"whoami"}} x)"), "trailing characters");
    EXPECT_EQ(serialize_request(Request{7, cmd::Whoami{}}), R"({"id":7,"command":{"command":"whoami"}})");
    // A refusal from the buffered content still carries the text's place.
    EXPECT_EQ(text_refusal<Request>("{\"id\":1,\"command\":\n{\"args\":{\"seen\":3,\"seen\":4},\"command\":\"catch_up\"}}"),
              "duplicate field `seen` at line 2 column 48");
}

}  // namespace
}  // namespace vellumo::share
