/*
 * Checks how a command's arguments are read from its payload: the values, the exact error texts,
 * and the byte and text parts that travel behind the JSON. Two helpers serve the tests: one turns
 * a failed read into its message, the other builds a body with binary parts. The last tests follow
 * a document argument from its accepted forms to the lifetime of the request body that its view
 * shares.
 */
#include "app/args.hpp"

#include <gtest/gtest.h>

using namespace vellumo::app;

namespace {

// Answers the message of the ArgError that the read throws. A read that succeeds gives a text that
// matches none of the expected messages, so the comparison fails instead of passing unnoticed;
// another type of exception is not turned into a text here.
std::string error_of(const std::function<void(Args&)>& read, const std::string& json) {
    Args a("cmd", Payload::json(json));
    try {
        read(a);
    } catch (const ArgError& e) {
        return e.what();
    }
    return "(no error)";
}

// Lays the body out as the JSON's length in four bytes, the highest first, then the JSON, then the
// parts. A JSON of 300 bytes starts with 0, 0, 1, 44. Offsets in the JSON count from the start of
// the parts, not of the body.
Payload with_binary(const std::string& json, const std::string& parts) {
    std::string body;
    const auto n = static_cast<std::uint32_t>(json.size());
    body += static_cast<char>(n >> 24);
    body += static_cast<char>(n >> 16);
    body += static_cast<char>(n >> 8);
    body += static_cast<char>(n);
    return Payload{Payload::Kind::JsonWithBinary, body + json + parts};
}

}  // namespace

TEST(Args, ErrorTexts) {
    struct Case {
        const char* json;
        std::function<void(Args&)> read;
        const char* expected;
    };
    // The messages tell a wrong type from a wrong value: -3 is an integer but out of range for a
    // whole number, while 1.5 and the string "3" are of another type and are not converted. 256 is
    // the first integer too large for a byte.
    const Case cases[] = {
        {"{}", [](Args& a) { a.text("path"); },
         "invalid args `path` for command `cmd`: command cmd missing required key path"},
        {R"({"path":5})", [](Args& a) { a.text("path"); },
         "invalid args `path` for command `cmd`: invalid type: integer `5`, expected a string"},
        {R"({"n":"3"})", [](Args& a) { a.whole("n"); },
         "invalid args `n` for command `cmd`: invalid type: string \"3\", expected a whole number"},
        {R"({"n":-3})", [](Args& a) { a.whole("n"); },
         "invalid args `n` for command `cmd`: invalid value: integer `-3`, expected a whole number"},
        {R"({"n":1.5})", [](Args& a) { a.whole("n"); },
         "invalid args `n` for command `cmd`: invalid type: floating point `1.5`, expected a whole number"},
        {R"({"b":null})", [](Args& a) { a.boolean("b"); },
         "invalid args `b` for command `cmd`: invalid type: null, expected a boolean"},
        {R"({"d":[1,256]})", [](Args& a) { a.byte_array("d"); },
         "invalid args `d` for command `cmd`: invalid value: integer `256`, expected u8"},
        {R"({"d":{"x":1}})", [](Args& a) { a.byte_array("d"); },
         "invalid args `d` for command `cmd`: invalid type: map, expected a sequence"},
        {R"({"l":["a",1]})", [](Args& a) { a.text_list("l"); },
         "invalid args `l` for command `cmd`: invalid type: integer `1`, expected a string"},
        // The first failing key wins, in reading order.
        {R"({"b":"x"})", [](Args& a) { a.text("a"); a.text("b"); },
         "invalid args `a` for command `cmd`: command cmd missing required key a"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.read, c.json), c.expected) << c.json;
}

TEST(Args, OptionalKeysMissingOrNullAreAbsent) {
    // Both kinds of absence are covered: printer is there but null, while copies and nothing are
    // not in the JSON at all.
    Args a("cmd", Payload::json(R"({"printer":null,"other":1})"));
    EXPECT_FALSE(a.optional_text("printer"));
    EXPECT_FALSE(a.optional_whole("copies"));
    EXPECT_FALSE(a.optional_value("nothing"));
}

TEST(Args, ReadsValues) {
    // The byte array holds 0 and 255, the two ends of what a byte can take.
    Args a("cmd", Payload::json(R"({"t":"x","w":7,"s":-2,"b":true,"d":[0,255],"l":["p","q"]})"));
    EXPECT_EQ(a.text("t"), "x");
    EXPECT_EQ(a.whole("w"), 7u);
    EXPECT_EQ(a.signed_whole("s"), -2);
    EXPECT_TRUE(a.boolean("b"));
    EXPECT_EQ(a.byte_array("d"), (Bytes{0, 255}));
    EXPECT_EQ(a.text_list("l"), (std::vector<std::string>{"p", "q"}));
}

TEST(Args, ByteArraysTravelAsBinaryParts) {
    // Each $bytes pair is an offset and a length: [0,3] takes abc and [3,2] takes de. The second
    // list element is a plain JSON array, so one list may mix both forms.
    Args a("cmd", with_binary(R"({"a":{"$bytes":[0,3]},"list":[{"$bytes":[3,2]},[9]]})", "abcde"));
    EXPECT_EQ(a.byte_array("a"), (Bytes{'a', 'b', 'c'}));
    const auto list = a.byte_array_list("list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Bytes{'d', 'e'}));
    EXPECT_EQ(list[1], (Bytes{9}));

    // The offset 4 lies inside the five bytes, but 4 + 3 = 7 runs past their end, so the sum must
    // be checked and not the offset alone.
    Args out_of_range("cmd", with_binary(R"({"a":{"$bytes":[4,3]}})", "abcde"));
    EXPECT_THROW(out_of_range.byte_array("a"), ArgError);
}

TEST(Args, LongTextsTravelAsBinaryParts) {
    // Offsets and lengths count bytes, not characters: [1,4] ends after the first of the two bytes
    // of the last letter, and the cut text comes back as it is, without repair.
    Args a("cmd", with_binary(R"({"data":{"$text":[1,4]},"name":"n","opt":{"$text":[0,1]}})", "QUJD\xc3\xa9"));
    EXPECT_EQ(a.text("data"), "UJD\xc3");
    EXPECT_EQ(a.text("name"), "n");
    EXPECT_EQ(a.optional_text("opt"), "Q");
    // The same key is read a second time, now as a JSON value, and gives the part's text rather
    // than the $text object.
    EXPECT_EQ(a.value("data"), Json("UJD\xc3"));
    Args out_of_range("cmd", with_binary(R"({"data":{"$text":[2,9]}})", "abc"));
    EXPECT_THROW(out_of_range.text("data"), ArgError);
}

TEST(Args, BytesPayloadFailsEveryKey) {
    Args a("read_pdf_file", Payload::raw("%PDF"));
    try {
        a.text("path");
        FAIL();
    } catch (const ArgError& e) {
        EXPECT_STREQ(e.what(),
                     "invalid args `path` for command `read_pdf_file`: command read_pdf_file expected a value for key "
                     "path but the IPC call used a bytes payload");
    }
}

TEST(Args, ControlCharactersInFoundTextStayQuoted) {
    // The JSON escapes stand for a real line break and a real quote; the message must escape them
    // again so that it stays on one line.
    EXPECT_EQ(error_of([](Args& a) { a.boolean("b"); }, R"({"b":"a\nb\"c"})"),
              "invalid args `b` for command `cmd`: invalid type: string \"a\\nb\\\"c\", expected a boolean");
}

// A document argument is read by its value's type: Base64 text (inline or as a
// text part) or a byte array (inline or as a binary part), and says which form
// it came in, so a reply can answer in the same form.
TEST(Args, DocumentsArriveAsBase64OrAsBytes) {
    // Each case carries the same four bytes, %PDF, which are 37, 80, 68, 70 as numbers and
    // JVBERg== in Base64.
    const struct {
        const char* label;
        Payload payload;
        bool as_bytes;
    } cases[] = {
        {"Base64 text", Payload::json(R"({"data":"JVBERg=="})"), false},
        {"Base64 text part", with_binary(R"({"data":{"$text":[0,8]}})", "JVBERg=="), false},
        {"binary part", with_binary(R"({"data":{"$bytes":[1,4]}})", "x%PDF"), true},
        {"JSON byte array", Payload::json(R"({"data":[37,80,68,70]})"), true},
    };
    for (const auto& c : cases) {
        Args a("cmd", c.payload);
        DocumentData d = a.document("data");
        // Asked before take, which consumes the document.
        EXPECT_EQ(d.sent_as_bytes(), c.as_bytes) << c.label;
        EXPECT_EQ(std::move(d).take(), (Bytes{'%', 'P', 'D', 'F'})) << c.label;
    }
    // White space around the text only where the command allows it.
    Args spaced("cmd", Payload::json(R"({"data":"\n JVBERg==\t"})"));
    EXPECT_EQ(spaced.document("data").take(true), (Bytes{'%', 'P', 'D', 'F'}));
    try {
        // Without the argument true, take refuses the leading space: symbol 32 at offset 0.
        Args strict("cmd", Payload::json(R"({"data":" JVBERg=="})"));
        strict.document("data").take();
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_STREQ(e.what(), "Failed to decode data: Invalid symbol 32, offset 0.");
    }
    // A wrong type or an element out of range already fails in document, before take is called.
    EXPECT_EQ(error_of([](Args& a) { a.document("data"); }, R"({"data":true})"),
              "invalid args `data` for command `cmd`: invalid type: boolean `true`, expected a string");
    EXPECT_EQ(error_of([](Args& a) { a.document("data"); }, R"({"data":[300]})"),
              "invalid args `data` for command `cmd`: invalid value: integer `300`, expected u8");
}

// A document that came as bytes is read where it lies, not copied: the view
// points into the request's body and keeps that body alive after the
// arguments are gone (a command's body runs on the pool, later).
TEST(Args, BytesAreReadWhereTheyArrived) {
    // Both keys name the same range, so their views must start at the same address.
    const Payload made = with_binary(R"({"data":{"$bytes":[1,4]},"more":{"$bytes":[1,4]}})", "x%PDF");
    auto body = std::make_shared<const std::string>(made.body);
    // Watches the body without keeping it alive.
    const std::weak_ptr<const std::string> watch = body;
    Payload held{Payload::Kind::JsonWithBinary, {}};
    // The view is set before body is moved from, since the pointer is null afterwards.
    held.view = *body;
    held.owner = std::move(body);
    SharedBytes view;
    {
        Args a("cmd", std::move(held));
        view = a.document("data").view();
        EXPECT_EQ(a.shared_byte_array("more").bytes().data(), view.bytes().data());
        // The body ends with the four bytes of %PDF, so size - 4 is where they start; an equal
        // address shows that nothing was copied.
        EXPECT_EQ(static_cast<const void*>(view.bytes().data()), watch.lock()->data() + made.body.size() - 4);
    }
    // The arguments are gone by now, so the view alone must be holding the body.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(view.copy(), (Bytes{'%', 'P', 'D', 'F'}));
    // Dropping the view must free the body, which shows that no other owner was left behind.
    view = {};
    EXPECT_TRUE(watch.expired());

    // A body handed over as text is shared the same way.
    Args moved("cmd", with_binary(R"({"data":{"$bytes":[1,4]}})", "x%PDF"));
    // Keeping the first view alive holds its memory, so a second read could not get the same
    // address by making a new copy.
    const SharedBytes first = moved.document("data").view();
    EXPECT_EQ(moved.document("data").view().bytes().data(), first.bytes().data());
}
