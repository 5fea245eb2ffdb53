// Said, wire and command errors, actors and roles, notices, rows, responses and the
// handshake and reply envelopes.
#include "helpers.hpp"
#include "protocol/envelope.hpp"
#include "protocol/wire_error.hpp"

#include <gtest/gtest.h>

namespace vellumo::share {
namespace {

using test::argument_refusal;
using test::read_json;
using test::text_refusal_bare;
using test::write_json;

// Params are written in key order, not in the order they were added, and the whole `params` field
// is left out when there are none. Adding a name a second time replaces its value, so `count` set
// to 1 and then to 2 leaves one entry holding 2.
TEST(ShareSaid, WritesParamsSortedAndOnlyWhenPresent) {
    EXPECT_EQ(write_json(said("share.pair.expired")), R"({"key":"share.pair.expired"})");
    // `theirs` goes in before `ours`, so the expected text below can't come out right by keeping
    // insertion order.
    const Said s = said_with_u32(said_with_u32(said("share.err.protocol"), "theirs", 2), "ours", 1);
    EXPECT_EQ(write_json(s), R"({"key":"share.err.protocol","params":{"ours":1,"theirs":2}})");
    const Said twice = said_with_u64(said_with_u64(said("k"), "count", 1), "count", 2);
    EXPECT_EQ(write_json(twice), R"({"key":"k","params":{"count":2}})");
}

// A `Said` can arrive as an object or as an array of its fields in order. `params` may be absent
// in both forms and then reads as empty, while `key` has no default. Unknown fields such as `x`
// are skipped.
TEST(ShareSaid, Reading) {
    EXPECT_EQ(read_json<Said>(R"(["share.pair.expired"])"), said("share.pair.expired"));
    EXPECT_EQ(read_json<Said>(R"({"key":"k","x":[1]})"), said("k"));
    // A name repeated inside `params` is a map entry, so the last value wins. A repeated field of
    // the struct itself is refused, as the `key` row below shows.
    EXPECT_EQ(read_json<Said>(R"({"key":"k","params":{"count":1,"count":2}})").params.at("count"), 2);
    // An explicit null is not the same as an absent `params`: the first is refused, the second
    // reads as empty. In `["k",{},1]` both fields have been filled by the time the third element
    // is met, so the refusal is about trailing characters and not about length.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"key":"k","params":null})", "invalid type: null, expected a map"},
        {R"({"params":{}})", "missing field `key`"},
        {R"({"key":"a","key":"b"})", "duplicate field `key`"},
        {R"([])", "invalid length 0, expected struct Said with 2 elements"},
        {R"(["k",{},1])", "trailing characters"},
        {R"(5)", "invalid type: integer `5`, expected struct Said"},
    };
    // `text_refusal_bare` gives the refusal's words without the line and column that
    // `redacted_text()` carries further down. The input is streamed into the failure message so
    // that a failing row can be told from its neighbours.
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Said>(text), expected) << text;
}

// A version mismatch and an ordinary protocol error have different `Said` keys, although both
// concern the protocol. The general one passes its whole formatted text, prefix included, as
// `detail`.
TEST(ShareWireError, TextsAndSaid) {
    // The host's version comes first and this side's second. Swapping the arguments would still
    // compile, so both the sentence and the `theirs` and `ours` params are checked: 2 is theirs, 1
    // is ours.
    const WireError mismatch = WireError::mismatch(2, 1);
    EXPECT_EQ(fmt_wire_error(mismatch),
              "the host speaks protocol 2, this copy of Vellumo speaks 1 — update both to the same version");
    EXPECT_EQ(write_json(wire_error_said(mismatch)), R"({"key":"share.err.protocol","params":{"ours":1,"theirs":2}})");
    const WireError proto = WireError::protocol("message too large to frame");
    EXPECT_EQ(fmt_wire_error(proto), "protocol: message too large to frame");
    EXPECT_EQ(write_json(wire_error_said(proto)),
              R"({"key":"share.err.connection","params":{"detail":"protocol: message too large to frame"}})");
    EXPECT_EQ(fmt_wire_error(WireError::io("Broken pipe")), "io: Broken pipe");
    EXPECT_EQ(fmt_wire_error(WireError::json("expected value at line 1 column 1")),
              "json: expected value at line 1 column 1");
    EXPECT_EQ(fmt_wire_error(WireError::tls("handshake failed")), "tls: handshake failed");
    const Said refusal = said_with_u64(said("share.signIn.throttled"), "count", 3);
    // A refusal keeps the words and the `Said` it was given. Its text gets no prefix such as `io:`
    // or `tls:`, and `wire_error_said` hands back the same `Said` instead of wrapping it in
    // `share.err.connection`.
    const WireError refused = WireError::refused("Too many attempts.", refusal);
    EXPECT_EQ(fmt_wire_error(refused), "Too many attempts.");
    EXPECT_EQ(wire_error_said(refused), refusal);
}

// `holder` belongs to the busy form and is written there even when it is empty, while the internal
// form has no such field. An internal error repeats its detail as both the param and the message,
// and an empty detail is still written.
TEST(ShareCommandError, WritingAndInternal) {
    CommandError busy{CommandError::Kind::Busy, said_with_str(said("share.checkout.busy"), "name", "Ann"), "Busy.", ""};
    EXPECT_EQ(write_json(busy),
              R"({"error":"busy","said":{"key":"share.checkout.busy","params":{"name":"Ann"}},"message":"Busy.","holder":""})");
    EXPECT_EQ(fmt_command_error(busy), "Busy.");
    const CommandError internal = internal_command_error("");
    EXPECT_EQ(write_json(internal),
              R"({"error":"internal","said":{"key":"share.err.internal","params":{"detail":""}},"message":""})");
}

// The `error` tag may stand anywhere in an object, but must come first in an array. A field the
// chosen variant doesn't have, such as `holder` on a stale error, is skipped in an object.
TEST(ShareCommandError, Reading) {
    const auto stale = read_json<CommandError>(R"({"said":{"key":"k"},"message":"m","error":"stale","holder":"x"})");
    EXPECT_EQ(stale.kind, CommandError::Kind::Stale);
    EXPECT_EQ(stale.message, "m");
    const auto busy = read_json<CommandError>(R"(["busy",{"key":"k"},"msg","Ann"])");
    EXPECT_EQ(busy.kind, CommandError::Kind::Busy);
    EXPECT_EQ(busy.holder, "Ann");
    // Lengths in the array refusals leave out the tag: `["denied",{"key":"k"}]` has two elements
    // but is reported as length 1. Extra elements are counted too, so four elements give length 3,
    // where other arrays in these tests report trailing characters. Variant names must match in
    // case, and a repeated tag or field is refused.
    const std::pair<const char*, const char*> cases[] = {
        {R"(["denied",{"key":"k"}])", "invalid length 1, expected struct variant CommandError::Denied with 2 elements"},
        {R"(["denied",{"key":"k"},"m","x"])", "invalid length 3, expected 2 elements in sequence"},
        {R"([])", "missing field `error`"},
        {R"({"error":"Busy"})",
         "unknown variant `Busy`, expected one of `denied`, `busy`, `stale`, `not_found`, `invalid`, `internal`"},
        {R"({"error":"busy","error":"busy"})", "duplicate field `error`"},
        {R"({"error":"denied","said":{"key":"k"},"said":{"key":"k"},"message":"m"})", "duplicate field `said`"},
        {R"({"error":"busy","said":{"key":"k"},"message":"m"})", "missing field `holder`"},
        {R"({"error":"denied","said":{"key":"k"}})", "missing field `message`"},
        {R"({"said":{"key":"k"}})", "missing field `error`"},
        {R"({"error":3})", "invalid type: integer `3`, expected variant identifier"},
        {R"({"error":"denied","said":{"key":"k"},"message":5})", "invalid type: integer `5`, expected a string"},
        {R"(5)", "invalid type: integer `5`, expected internally tagged enum CommandError"},
        {R"("busy")", "invalid type: string \"busy\", expected internally tagged enum CommandError"},
        {R"(null)", "invalid type: null, expected internally tagged enum CommandError"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<CommandError>(text), expected) << text;
}

// `user_id` is signed, so -5 is written and read like other ids. `is_host` is written even when
// false, but may be missing on reading, where it becomes false.
TEST(ShareActor, Forms) {
    EXPECT_EQ(write_json(host_actor("Front desk")),
              R"({"user_id":0,"display_name":"Front desk","role":"editor","is_host":true})");
    EXPECT_EQ(write_json(Actor{-5, "A", Role::Viewer, false}),
              R"({"user_id":-5,"display_name":"A","role":"viewer","is_host":false})");
    EXPECT_FALSE(read_json<Actor>(R"({"user_id":1,"display_name":"A","role":"reviewer"})").is_host);
    // Three elements are enough because only the last field, `is_host`, has a default. With two
    // elements the role is missing, and the first row below expects a refusal.
    EXPECT_FALSE(read_json<Actor>(R"([1,"A","reviewer"])").is_host);
    // A role may also be written as an object with the variant's name as its single key and null
    // as the value.
    EXPECT_EQ(read_json<Actor>(R"([-1,"A",{"viewer":null},true])"), (Actor{-1, "A", Role::Viewer, true}));
    // 9223372036854775808 is one more than the largest signed 64-bit number, so it is refused as a
    // value and not as a type. `1.0` is refused by type even though it is whole. A null `is_host`
    // is refused too: the default covers a missing field and not a null one.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1,"A"])", "invalid length 2, expected struct Actor with 4 elements"},
        {R"([1,"A","editor",true,1])", "trailing characters"},
        {R"({"user_id":1.0,"display_name":"A","role":"editor"})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"user_id":9223372036854775808,"display_name":"A","role":"editor"})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"user_id":1,"display_name":"A"})", "missing field `role`"},
        {R"({"user_id":1,"display_name":"A","role":"Editor"})",
         "unknown variant `Editor`, expected one of `editor`, `reviewer`, `viewer`"},
        {R"({"user_id":1,"display_name":"A","role":{"viewer":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"user_id":1,"display_name":"A","role":{"viewer":{}}})", "invalid type: map, expected unit"},
        {R"({"user_id":1,"display_name":"A","role":{}})", "expected value"},
        {R"({"user_id":1,"display_name":"A","role":3})", "expected value"},
        {R"({"user_id":1,"display_name":"A","role":"editor","is_host":null})",
         "invalid type: null, expected a boolean"},
        {R"("x")", "invalid type: string \"x\", expected struct Actor"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Actor>(text), expected) << text;
}

// The same role text can meet different rules depending on whether it is read straight from the
// text, from a value held back earlier, or as an argument. `{"reviewer":{}}` is the row where the
// outcome itself differs: the held-back path accepts it and the other two refuse it. For `{}`, a
// number or an array, all three refuse but the wording changes. A change to one path must keep
// these differences.
TEST(ShareRole, DiffersByPath) {
    // text, buffered (an Actor that arrives before the welcome's tag), argument
    struct Row {
        const char* role;
        const char* text;
        const char* buffered;
        const char* argument;
    };
    const Row rows[] = {
        {R"("viewer")", "OK", "OK", "OK"},
        {R"({"reviewer":null})", "OK", "OK", "OK"},
        {R"({"reviewer":{}})", "invalid type: map, expected unit", "OK", "invalid type: map, expected unit"},
        {R"({"reviewer":0})", "invalid type: integer `0`, expected unit", "invalid type: integer `0`, expected unit",
         "invalid type: integer `0`, expected unit"},
        {R"({})", "expected value", "invalid value: map, expected map with a single key",
         "invalid value: map, expected map with a single key"},
        {R"({"viewer":null,"editor":null})", "expected value", "invalid value: map, expected map with a single key",
         "invalid value: map, expected map with a single key"},
        {R"(1)", "expected value", "invalid type: integer `1`, expected string or map",
         "invalid type: integer `1`, expected string or map"},
        {R"(["viewer"])", "expected value", "invalid type: sequence, expected string or map",
         "invalid type: sequence, expected string or map"},
        {R"("VIEWER")", "unknown variant `VIEWER`, expected one of `editor`, `reviewer`, `viewer`",
         "unknown variant `VIEWER`, expected one of `editor`, `reviewer`, `viewer`",
         "unknown variant `VIEWER`, expected one of `editor`, `reviewer`, `viewer`"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(text_refusal_bare<Role>(r.role), r.text) << r.role;
        // `args` is placed before `welcome` on purpose. The reader can't know which variant the
        // arguments belong to until it sees the tag, so it has to keep them and read the role from
        // the kept value. With the tag first, this column would no longer exercise that path.
        const std::string welcome = std::string(R"({"args":{"actor":{"user_id":1,"display_name":"A","role":)") +
                                    r.role + R"(}},"welcome":"authenticated"})";
        EXPECT_EQ(text_refusal_bare<Welcome>(welcome), r.buffered) << r.role;
        EXPECT_EQ(argument_refusal<Role>(r.role), r.argument) << r.role;
    }
}

// Fields are written in a fixed order but read in any order, and unknown ones are skipped. In the
// object with two `item` fields the duplicate is reported although `holder` and `session` are
// missing as well, because it is met while the fields are still being read.
TEST(ShareOfficeAndHold, Forms) {
    EXPECT_EQ(write_json(OfficeInfo{"Office", "host"}), R"({"office":"Office","server":"host"})");
    EXPECT_EQ(read_json<OfficeInfo>(R"({"server":"s","office":"o"})"), (OfficeInfo{"o", "s"}));
    EXPECT_EQ(text_refusal_bare<OfficeInfo>(R"({"office":"o"})"), "missing field `server`");
    EXPECT_EQ(write_json(Hold{"i", "h", "s"}), R"({"item":"i","holder":"h","session":"s"})");
    EXPECT_EQ(read_json<Hold>(R"({"item":"i","holder":"h","session":"s","x":1})"), (Hold{"i", "h", "s"}));
    EXPECT_EQ(text_refusal_bare<Hold>(R"({"item":"i","item":"j"})"), "duplicate field `item`");
    EXPECT_EQ(text_refusal_bare<Hold>(R"(["i","h"])"), "invalid length 2, expected struct Hold with 3 elements");
    EXPECT_EQ(text_refusal_bare<Hold>(R"({"item":"i","holder":"h"})"), "missing field `session`");
}

// The fields of `What` are written beside `seq` in the same object, not nested under a name of
// their own. Which of them appear depends on the kind: the 0 given for the document notice is not
// written, and an office notice has nothing but `seq` and `kind`.
TEST(ShareNotice, Forms) {
    const Notice doc{7, What{What::Kind::DocumentChanged, "d3", 3, 0, std::nullopt}};
    EXPECT_EQ(write_json(doc), R"({"seq":7,"kind":"document_changed","id":"d3","version":3,"by":null})");
    EXPECT_EQ(write_json(Notice{8, What{}}), R"({"seq":8,"kind":"office_changed"})");
    EXPECT_EQ(read_json<Notice>(R"({"kind":"office_changed","seq":8,"extra":1})"), (Notice{8, What{}}));
    // A kind may be given by its index, counted from 0, so 2 is `document_changed`. The missing
    // `by` reads the same as the null on the next line.
    EXPECT_EQ(read_json<Notice>(R"({"seq":7,"kind":2,"id":"d3","version":3})"), doc);
    EXPECT_EQ(read_json<Notice>(R"({"seq":7,"kind":"document_changed","id":"d3","version":3,"by":null})"), doc);
    const News empty{5, false, {}};
    EXPECT_EQ(write_json(empty), R"({"high":5,"start_over":false,"notices":[]})");
    // `News` can be read from an array, but a `Notice` can't, as the array row below shows.
    EXPECT_EQ(read_json<News>("[5,false,[]]"), empty);
    // There are six kinds, so index 5 is the last valid one and 6 is refused. What is required
    // depends on the kind: `markup_changed` asks for `rev`, while the document notice above was
    // read without it.
    const std::pair<const char*, const char*> notices[] = {
        {R"({"seq":7,"kind":6})", "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        {R"({"kind":"office_changed"})", "missing field `seq`"},
        {R"({"seq":1,"kind":"office_changed","kind":"library_changed"})", "duplicate field `kind`"},
        {R"({"seq":1})", "missing field `kind`"},
        {R"({"seq":1,"seq":2,"kind":"office_changed"})", "duplicate field `seq`"},
        {R"([1,"office_changed"])", "invalid type: sequence, expected struct Notice"},
        {R"({"seq":1,"kind":"document_changed","id":"d","version":-1})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"seq":1,"kind":"markup_changed","id":"d"})", "missing field `rev`"},
        {R"({"seq":1,"kind":"Office_changed"})",
         "unknown variant `Office_changed`, expected one of `office_changed`, `library_changed`, `document_changed`, "
         "`markup_changed`, `holds_changed`, `checkout_changed`"},
    };
    for (const auto& [text, expected] : notices) EXPECT_EQ(text_refusal_bare<Notice>(text), expected) << text;
    EXPECT_EQ(text_refusal_bare<News>("[5,false]"), "invalid length 2, expected struct News with 3 elements");
    EXPECT_EQ(text_refusal_bare<News>(R"({"high":1})"), "missing field `start_over`");
}

// Empty optional values are written as null, so a written row has its full set of fields. In an
// object they may also be left out, as `modified` and `checked_out_by` are in the first read
// below.
TEST(ShareRows, Forms) {
    const DocumentRow row{"d1", "a.pdf", "", 10, std::nullopt, 2, std::string("Ann"), std::nullopt};
    const std::string row_text =
        R"({"id":"d1","name":"a.pdf","folder":"","size":10,"modified":null,"version":2,"updated_by":"Ann","checked_out_by":null})";
    EXPECT_EQ(write_json(row), row_text);
    EXPECT_EQ(read_json<DocumentRow>(R"({"id":"d1","name":"a.pdf","folder":"","size":10,"version":2,"updated_by":"Ann"})"), row);
    EXPECT_EQ(read_json<DocumentRow>(R"(["d1","a.pdf","",10,null,2,"Ann",null])"), row);
    // An array needs all eight places even though the last one is optional: seven elements are
    // refused, while the same row as an object without `checked_out_by` is accepted.
    EXPECT_EQ(text_refusal_bare<DocumentRow>(R"(["d1","a.pdf","",10,null,2,"Ann"])"),
              "invalid length 7, expected struct DocumentRow with 8 elements");
    const HistoryEntry entry{3, std::nullopt, std::string("2024-01-01T00:00:00Z"), 5, "restore", 1, true, false};
    EXPECT_EQ(write_json(entry),
              R"({"version":3,"saved_by":null,"saved_at":"2024-01-01T00:00:00Z","size":5,"kind":"restore","restored_from":1,"current":true,"available":false})");
    EXPECT_EQ(read_json<HistoryEntry>(write_json(entry)), entry);
    // The free value is parsed with `b` before `a` and written with `a` first, so its keys come
    // out sorted whatever order they arrived in.
    MarkItem item{"i", 1, FreeValue::parse(R"({"b":1,"a":2})"), std::nullopt};
    EXPECT_EQ(write_json(item), R"({"id":"i","version":1,"value":{"a":2,"b":1},"updated_by":null})");
    EXPECT_EQ(text_refusal_bare<MarkItem>(R"(["i",1,{}])"), "invalid length 3, expected struct MarkItem with 4 elements");
    EXPECT_EQ(read_json<MarkItem>(R"({"id":"i","version":1,"value":{"a":2,"b":1}})"), item);
    MarkupState state{4, true, false, {item}, {"x"}, {Hold{"i", "Ann", "s"}}, std::nullopt, std::nullopt};
    EXPECT_EQ(read_json<MarkupState>(write_json(state)), state);
    // Six elements are enough for the eight fields here, unlike in `DocumentRow`, because the last
    // two are filled in as empty when the array ends early. Five are refused, since the sixth, the
    // list of holds, is required. The item is an object and the hold an array, so both forms can
    // be mixed inside one value.
    EXPECT_EQ(read_json<MarkupState>(R"([4,true,false,[{"id":"i","version":1,"value":{"b":1,"a":2}}],["x"],[["i","Ann","s"]]])"),
              state);
    EXPECT_EQ(text_refusal_bare<MarkupState>(R"([4,true,false,[],[]])"),
              "invalid length 5, expected struct MarkupState with 8 elements");
    EXPECT_EQ(text_refusal_bare<MarkupState>(R"({"rev":1})"), "missing field `seeded`");
}

// A response is written as a `response` tag with its content under `args`. A variant without
// content leaves `args` out, but an empty list of documents is content and is written as `[]`.
TEST(ShareResponse, Forms) {
    EXPECT_EQ(serialize_response(resp::Done{}), R"({"response":"done"})");
    EXPECT_EQ(serialize_response(resp::Documents{}), R"({"response":"documents","args":[]})");
    // 18446744073709551615 is the largest unsigned 64-bit number and has to come out digit for
    // digit, which a detour through a floating point number would lose. Bytes are written as
    // base64, so the single byte 0x41 becomes `QQ==`.
    EXPECT_EQ(serialize_response(resp::Version{18446744073709551615u, Bytes{0x41}}),
              R"({"response":"version","args":{"version":18446744073709551615,"bytes":"QQ=="}})");
    // These five spellings all mean `done`: `args` missing, null after the tag, null before the
    // tag, an array pair, and the tag as an object with one key.
    for (const char* done : {R"({"response":"done"})", R"({"response":"done","args":null})",
                             R"({"args":null,"response":"done"})", R"(["done",null])", R"({"response":{"done":null}})"})
        EXPECT_EQ(read_json<Response>(done), Response{resp::Done{}}) << done;
    const Response version = resp::Version{3, Bytes{'A', 'B', 'C'}};
    // The tag comes last here and first on the next line. Both orders must give the same response,
    // though in this one the arguments have to be kept until the variant is known.
    EXPECT_EQ(read_json<Response>(R"({"args":{"bytes":"QUJD","version":3},"response":"version"})"), version);
    EXPECT_EQ(read_json<Response>(R"({"response":"version","args":{"version":3,"bytes":"QUJD"}})"), version);
    const Response whoami = resp::Whoami{Actor{1, "A", Role::Editor, false}};
    EXPECT_EQ(read_json<Response>(R"({"args":{"user_id":1,"display_name":"A","role":"editor"},"response":"whoami"})"), whoami);
    // `done` takes a missing or null `args`, but not an empty object or array. The variants with
    // named fields take their arguments as an object and refuse an array, yet a row inside them
    // may be an array: the `document` case gets past its eight-element row and fails on the
    // missing `bytes`. The row expecting `OK` is accepted input, since the helper returns that
    // word when nothing is refused.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"response":"done","args":{}})", "invalid type: map, expected unit variant Response::Done"},
        {R"({"response":"done","args":[]})", "invalid type: sequence, expected unit variant Response::Done"},
        {R"(["done"])", "invalid length 1, expected adjacently tagged enum Response"},
        {R"(["done",null,null])", "trailing characters"},
        {R"([{"whoami":null},{}])", "invalid type: map, expected variant identifier"},
        {R"({"response":"saved"})", "missing field `args`"},
        {R"({})", "missing field `response`"},
        {R"({"response":"Whoami"})",
         "unknown variant `Whoami`, expected one of `whoami`, `office`, `news`, `documents`, `document`, `saved`, "
         "`markup`, `mark_item`, `history`, `version`, `done`"},
        {R"({"response":"version","args":{}})", "missing field `version`"},
        {R"({"args":{},"response":"version"})", "missing field `version`"},
        {R"({"response":"version","args":{"version":1}})", "missing field `bytes`"},
        {R"({"response":"version","args":{"version":1,"bytes":[65]}})", "invalid type: sequence, expected a string"},
        {R"({"response":"version","args":{"version":-1,"bytes":""}})", "invalid value: integer `-1`, expected u64"},
        {R"({"response":"version","args":[1,""]})", "invalid type: sequence, expected struct variant Response::Version"},
        {R"({"response":"document","args":{"document":["d","n","",1,null,1,null,null]}})", "missing field `bytes`"},
        {R"({"response":"document","args":{"bytes":""}})", "missing field `document`"},
        {R"({"response":"documents","args":{}})", "invalid type: map, expected a sequence"},
        {R"({"response":"documents","args":[]})", "OK"},
        {R"(5)", "invalid type: integer `5`, expected adjacently tagged enum Response"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Response>(text), expected) << text;
}

// All four fields are required in both forms, so an array of three is refused where `Actor` would
// have filled in its last field.
TEST(ShareHello, Forms) {
    EXPECT_EQ(serialize_hello(Hello{1, "host", "Office", true}),
              R"({"protocol":1,"server":"host","office":"Office","pairing_open":true})");
    EXPECT_EQ(parse_hello(R"([1,"s","o",false])"), (Hello{1, "s", "o", false}));
    // Parsing doesn't judge the version: a hello with protocol 2 and an unknown field is still
    // read, which leaves the caller able to compare the numbers and report a mismatch.
    EXPECT_EQ(parse_hello(R"({"protocol":2,"server":"s","office":"o","pairing_open":false,"new":[1]})").protocol, 2u);
    // The protocol number is an unsigned 32-bit value, so 4294967296, which is 2 to the power 32,
    // is the first one too large. The string "true" isn't converted to a boolean.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1,"s","o"])", "invalid length 3, expected struct Hello with 4 elements"},
        {R"([1,"s","o",true,1])", "trailing characters"},
        {R"({"protocol":4294967296,"server":"s","office":"o","pairing_open":true})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"protocol":-1,"server":"s","office":"o","pairing_open":true})", "invalid value: integer `-1`, expected u32"},
        {R"({"protocol":1.0,"server":"s","office":"o","pairing_open":true})",
         "invalid type: floating point `1.0`, expected u32"},
        {R"({"protocol":1,"server":"s","office":"o","pairing_open":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"("hello")", "invalid type: string \"hello\", expected struct Hello"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Hello>(text), expected) << text;
}

TEST(ShareGreeting, Forms) {
    const Greeting pair = greeting::Pair{"Desk \"1\"\n\xc3\xa9", "n", "p", std::nullopt};
    // An ordinary string literal is needed here because a raw one would keep `\xc3\xa9` as eight
    // characters instead of two bytes.
    EXPECT_EQ(serialize_greeting(pair),
              "{\"greeting\":\"pair\",\"args\":{\"device_name\":\"Desk \\\"1\\\"\\n\xc3\xa9\",\"nonce\":\"n\",\"proof\":\"p\",\"replaces\":null}}");
    EXPECT_EQ(parse_greeting(serialize_greeting(pair)), pair);
    EXPECT_EQ(parse_greeting(R"(["pair",{"device_name":"Desk \"1\"\n\u00e9","nonce":"n","proof":"p"}])"), pair);
    // Several liberties are combined in one input: the arguments come before the tag, their fields
    // are out of order, unknown names `x` and `y` appear at both levels, and the tag is an object
    // with one key.
    EXPECT_EQ(parse_greeting(R"({"x":1,"args":{"nonce":"n","device_name":"Desk \"1\"\n\u00e9","proof":"p","replaces":null,"y":{}},"greeting":{"pair":null}})"),
              pair);
    const Greeting auth = greeting::Authenticate{"t", "ann", "secret"};
    EXPECT_EQ(serialize_greeting(auth),
              R"({"greeting":"authenticate","args":{"device_token":"t","login":"ann","password":"secret"}})");
    EXPECT_EQ(parse_greeting(R"({"args":{"device_token":"t","login":"ann","password":"secret"},"greeting":"authenticate"})"),
              auth);
    // With two variants the refusal joins the names with `or`, while enums with more variants list
    // them after `one of`. In the last two rows the array is too short for a tag and its content,
    // and the number reported counts the tag as well, unlike in `CommandError`.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"greeting":"authenticate","args":{"device_token":"t","login":"a","login":"b","password":"p"}})",
         "duplicate field `login`"},
        {R"({"greeting":"authenticate","args":{"device_token":"t","login":"a"}})", "missing field `password`"},
        {R"({"greeting":"Pair","args":{}})", "unknown variant `Pair`, expected `pair` or `authenticate`"},
        {R"({"greeting":"pair","args":["d","n","p",null]})",
         "invalid type: sequence, expected struct variant Greeting::Pair"},
        {R"({"greeting":"pair"})", "missing field `args`"},
        {R"({"greeting":"pair","greeting":"pair"})", "duplicate field `greeting`"},
        {R"(["pair"])", "invalid length 1, expected adjacently tagged enum Greeting"},
        {R"([])", "invalid length 0, expected adjacently tagged enum Greeting"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Greeting>(text), expected) << text;
    // A refused sign-in greeting can be logged without its values.
    try {
        // `FAIL()` is reached if the parse throws nothing. Without it, a greeting that was wrongly
        // accepted would let the test pass without checking any text.
        parse_greeting(R"({"greeting":"authenticate","args":{"device_token":"t","login":"a","password":5}})");
        FAIL();
    } catch (const FormError& e) {
        // The redacted text keeps the kind of mistake and its place. Column 78 is the digit 5
        // itself: the 77 characters before it end with the colon after `password`.
        EXPECT_EQ(e.redacted_text(), "invalid type: integer `5`, expected a string at line 1 column 78");
    }
    try {
        // The value sits inside an array where a string is expected, so redaction has to hold for
        // nested content and not just for a plain string.
        parse_greeting(R"({"greeting":"authenticate","args":{"device_token":"t","login":"a","password":["hunter2"]}})");
        FAIL();
    } catch (const FormError& e) {
        EXPECT_EQ(std::string(e.redacted_text()).find("hunter2"), std::string::npos);
    }
    try {
        // Here the value stands where the variant name belongs. The ordinary refusal quotes an
        // unknown name back, as the `Pair` row above shows, so the redacted text has to leave that
        // name out.
        parse_greeting(R"({"greeting":"hunter2"})");
        FAIL();
    } catch (const FormError& e) {
        EXPECT_EQ(std::string(e.redacted_text()).find("hunter2"), std::string::npos);
    }
}

// A refusal carries both a plain reason and a `Said`, and both must survive being read in the
// opposite order from the one they are written in.
TEST(ShareWelcome, Forms) {
    const Welcome refused = welcome::Refused{"No.", said("share.signIn.wrong")};
    EXPECT_EQ(serialize_welcome(refused),
              R"({"welcome":"refused","args":{"reason":"No.","said":{"key":"share.signIn.wrong"}}})");
    EXPECT_EQ(parse_welcome(R"({"args":{"said":{"key":"share.signIn.wrong"},"reason":"No."},"welcome":"refused"})"),
              refused);
    const Welcome paired = welcome::Paired{"tok", "proof"};
    EXPECT_EQ(serialize_welcome(paired), R"({"welcome":"paired","args":{"device_token":"tok","proof":"proof"}})");
    const Welcome auth = welcome::Authenticated{Actor{3, "Ann", Role::Reviewer, false}};
    // The actor's fields sit directly under `args` for this variant, so the round trip also covers
    // the role and `is_host` as written inside an envelope.
    EXPECT_EQ(parse_welcome(serialize_welcome(auth)), auth);
    // Anything but whitespace after the closing brace is refused, even when the welcome before it
    // is complete and valid.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"welcome":"paired","args":["t","p"]})", "invalid type: sequence, expected struct variant Welcome::Paired"},
        {R"({"welcome":"paired"})", "missing field `args`"},
        {R"({"welcome":"nope","args":{}})", "unknown variant `nope`, expected one of `paired`, `authenticated`, `refused`"},
        {R"({"welcome":"paired","args":{"device_token":"t","proof":"p"}} x)", "trailing characters"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Welcome>(text), expected) << text;
}

// The result is an object with a single key, `Ok` or `Err`, and the response or the command error
// as its value. The id is kept beside it, and 0 is an ordinary id.
TEST(ShareReply, Forms) {
    const Reply news{0, Response{resp::NewsBatch{News{3, false, {}}}}};
    EXPECT_EQ(serialize_reply(news),
              R"({"id":0,"result":{"Ok":{"response":"news","args":{"high":3,"start_over":false,"notices":[]}}}})");
    EXPECT_EQ(parse_reply(serialize_reply(news)), news);
    const Reply err{4, internal_command_error("disk")};
    EXPECT_EQ(parse_reply(serialize_reply(err)), err);
    // Arrays are accepted at both levels at once: the reply as id and result, and the error as its
    // tag followed by its fields.
    EXPECT_EQ(parse_reply(R"([4,{"Err":["internal",{"key":"share.err.internal"},"disk"]}])").id, 4u);
    // A second key in `result` is refused even though the `Ok` part before it is valid, so a reply
    // can't be both. An empty object or a number is refused with the same words. The bare string
    // `"Ok"` names a known variant but brings no value, which gives a different refusal from an
    // unknown name.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":1,"result":{"Ok":{"response":"done"},"Err":{}}})", "expected value"},
        {R"({"id":1,"result":{"Fine":{}}})", "unknown variant `Fine`, expected `Ok` or `Err`"},
        {R"({"id":1,"result":"Ok"})", "invalid type: unit variant, expected newtype variant"},
        {R"({"id":1,"result":{}})", "expected value"},
        {R"({"id":1,"result":5})", "expected value"},
        {R"({"id":1})", "missing field `result`"},
        {R"([1])", "invalid length 1, expected struct Reply with 2 elements"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_refusal_bare<Reply>(text), expected) << text;
}

}  // namespace
}  // namespace vellumo::share
