// The tokenizer and the value rules shared by every form.
#include "helpers.hpp"
#include "protocol/said.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vellumo::share {
namespace {

using test::read_json;
using test::text_refusal;
using test::text_refusal_bare;

// Feeds JSON texts to the reader and compares the exact refusal or the value that comes out, then
// checks the text that Writer appends to a string. Texts read with read_free involve no record
// type, while the integer tests name a C++ type and use text_refusal_bare, which gives the refusal
// without its place. A refusal travels as a FormError; free_refusal turns it into its message, or
// gives "OK" when the whole text was read. Places count lines and columns from 1, and the empty
// text is at column 0.
std::string free_refusal(std::string_view text) {
    try {
        read_text(text, [](Cursor& c) { return c.read_free(); });
        return "OK";
    } catch (const FormError& e) {
        return e.what();
    }
}

TEST(ShareReader, SyntaxRefusalsWithTheirPlace) {
    const std::pair<std::string_view, const char*> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"[x]", "expected value at line 1 column 2"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "invalid number at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 5"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1] x", "trailing characters at line 1 column 5"},
        {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"NaN", "expected value at line 1 column 1"},
        {"Infinity", "expected value at line 1 column 1"},
        {"[1,\n  2,\n  x]", "expected value at line 3 column 3"},
        {"// c\n1", "expected value at line 1 column 1"},
        {"\xef\xbb\xbf" "1", "expected value at line 1 column 1"},
        {"[1]\n\n]", "trailing characters at line 3 column 1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(free_refusal(text), expected) << text;
}

// The limit counts open arrays and objects together. In the record row the object is level 1, so
// the 127 brackets inside it reach level 128 and are refused before the missing closing brackets
// matter.
TEST(ShareReader, NestingStopsAt127Levels) {
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_EQ(free_refusal(ok), "OK");
    // The bracket that opens level 128 is itself the place of the refusal, hence column 128.
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(free_refusal(deep), "recursion limit exceeded at line 1 column 128");
    // Also inside a value that a record skips, and on the argument path.
    EXPECT_EQ(text_refusal_bare<Said>("{\"key\":\"k\",\"x\":" + std::string(127, '[') + "]}"),
              "recursion limit exceeded");
    // The loop wraps an empty array 200 times, which makes 201 levels, well past the limit on the
    // argument path too.
    nlohmann::ordered_json v = nlohmann::ordered_json::array();
    for (int i = 0; i < 200; ++i) v = nlohmann::ordered_json::array({v});
    EXPECT_EQ(test::argument_refusal<Said>(v.dump()), "recursion limit exceeded");
    // A megabyte of brackets is refused without deep recursion.
    EXPECT_EQ(free_refusal(std::string(1 << 20, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(ShareReader, NumbersKeepTheirKind) {
    // A plain integer stays an integer while it fits: 0 and above as unsigned up to
    // 18446744073709551615, below 0 as signed down to -9223372036854775808. One step beyond either
    // end, a fraction, an exponent or `-0` makes it a float.
    const FreeValue v = read_text("[0,18446744073709551615,-1,-9223372036854775808,18446744073709551616,-0,1.0,1e2,"
                                  "-9223372036854775809,1e-400]",
                                  [](Cursor& c) { return c.read_free(); });
    EXPECT_TRUE(v[0].is_number_unsigned());
    EXPECT_EQ(v[1].get<std::uint64_t>(), 18446744073709551615u);
    // is_number_integer is also true for unsigned values, so the second half is what shows the
    // signed kind.
    EXPECT_TRUE(v[2].is_number_integer() && !v[2].is_number_unsigned());
    EXPECT_EQ(v[3].get<std::int64_t>(), INT64_MIN);
    EXPECT_TRUE(v[4].is_number_float());
    EXPECT_TRUE(v[5].is_number_float());
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(v[5].get<double>()));
    EXPECT_TRUE(v[6].is_number_float());
    EXPECT_TRUE(v[7].is_number_float());
    EXPECT_TRUE(v[8].is_number_float());
    // A number too small for a double becomes zero, whereas one too large, such as `1e400`, is
    // refused.
    EXPECT_EQ(v[9].get<double>(), 0.0);
}

TEST(ShareReader, IntegerRules) {
    // The wording depends on the kind the number had after reading. `-1` is an integer outside u64
    // and gives "invalid value"; 18446744073709551616 has already become a float and gives
    // "invalid type". `1.0` and `4e0` are refused as well, although their values are whole.
    const std::pair<const char*, const char*> u64[] = {
        {"18446744073709551615", "OK"},
        {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {"1.0", "invalid type: floating point `1.0`, expected u64"},
        {"4e0", "invalid type: floating point `4.0`, expected u64"},
        {"1e20", "invalid type: floating point `1e20`, expected u64"},
        {"1.5", "invalid type: floating point `1.5`, expected u64"},
        {"-0", "invalid type: floating point `-0.0`, expected u64"},
        {"-1", "invalid value: integer `-1`, expected u64"},
        {"\"5\"", "invalid type: string \"5\", expected u64"},
        {"null", "invalid type: null, expected u64"},
        {"true", "invalid type: boolean `true`, expected u64"},
        {"[]", "invalid type: sequence, expected u64"},
        {"{}", "invalid type: map, expected u64"},
    };
    for (const auto& [text, expected] : u64) EXPECT_EQ(text_refusal_bare<std::uint64_t>(text), expected) << text;
    // 9223372036854775808 is too large for i64 but still fits u64, so it is reported as an
    // integer. -9223372036854775809 fits neither and is reported as a float.
    const std::pair<const char*, const char*> i64[] = {
        {"-9223372036854775808", "OK"},
        {"9223372036854775807", "OK"},
        {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
        {"-9223372036854775809", "invalid type: floating point `-9.223372036854776e18`, expected i64"},
        {"1.5", "invalid type: floating point `1.5`, expected i64"},
    };
    for (const auto& [text, expected] : i64) EXPECT_EQ(text_refusal_bare<std::int64_t>(text), expected) << text;
    // Both ends of u32 are held: 4294967295 is taken, one more is refused, and so is -1.
    const std::pair<const char*, const char*> u32[] = {
        {"4294967295", "OK"},
        {"4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"-1", "invalid value: integer `-1`, expected u32"},
        {"1.0", "invalid type: floating point `1.0`, expected u32"},
    };
    for (const auto& [text, expected] : u32) EXPECT_EQ(text_refusal_bare<std::uint32_t>(text), expected) << text;
}

TEST(ShareReader, FoundStringsAreEscapedAndCutForLogs) {
    EXPECT_EQ(text_refusal_bare<std::uint64_t>("\"a\\\"b\\n\\u0001\""),
              "invalid type: string \"a\\\"b\\n\\u{1}\", expected u64");
    // With its two quotes the value is 102 bytes long, which is the column in the expected texts.
    const std::string long_value(100, 'x');
    try {
        read_json<std::uint64_t>("\"" + long_value + "\"");
        FAIL();
    } catch (const FormError& e) {
        // The same error has three texts: what() holds the whole value, log_text() cuts it to 64
        // characters and adds an ellipsis after the quote, and redacted_text() names only the kind
        // of value.
        EXPECT_NE(std::string(e.what()).find(long_value), std::string::npos);
        EXPECT_EQ(e.log_text(), "invalid type: string \"" + std::string(64, 'x') +
                                    "\"…, expected u64 at line 1 column 102");
        EXPECT_EQ(e.redacted_text(), "invalid type: string, expected u64 at line 1 column 102");
    }
}

TEST(ShareReader, FloatTexts) {
    // The rows sit on both sides of the switch to exponent form: 1e15 is written out and 1e16 is
    // not, 1e-5 is written out and 1e-6 is not. Whole values written out get `.0`, without which
    // they would read back as integers.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},       {1.5, "1.5"},         {0.0, "0.0"},     {-0.0, "-0.0"},   {1e20, "1e20"},
        {1e16, "1e16"},     {1e15, "1000000000000000.0"},           {0.001, "0.001"}, {0.0001, "0.0001"},
        {1e-5, "0.00001"}, {1e-6, "1e-6"},     {1.5e-7, "1.5e-7"},   {123.456, "123.456"}, {-2.5e300, "-2.5e300"},
        {18446744073709551616.0, "1.8446744073709552e19"}, {5e-324, "5e-324"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(float_text(value), expected);
        // Every text reads back as the same float, and as a float.
        const FreeValue back = read_text(expected, [](Cursor& c) { return c.read_free(); });
        EXPECT_TRUE(back.is_number_float()) << expected;
        // This comparison treats -0.0 and 0.0 as equal; the sign is held by the text comparison
        // above.
        EXPECT_EQ(back.get<double>(), value) << expected;
    }
}

TEST(ShareReader, FreeValuesSortKeysAndKeepTheLast) {
    // The second `a` replaces the first value entirely, and keys are sorted at each depth, so `x`
    // comes before `y` inside the array too.
    const FreeValue v = read_text(R"({"b":1,"a":2,"a":{"z":[1,{"y":null,"x":true}]}})",
                                  [](Cursor& c) { return c.read_free(); });
    std::string out;
    Writer w(out);
    w.free(v);
    EXPECT_EQ(out, R"({"a":{"z":[1,{"x":true,"y":null}]},"b":1})");
}

TEST(ShareReader, StringEscapesResolve) {
    EXPECT_EQ(read_json<std::string>(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")"),
              "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(read_json<std::string>("\"\xe2\x82\xac\""), "\xe2\x82\xac");
}

TEST(ShareWriter, EscapesOnlyWhatJsonNeeds) {
    std::string out;
    Writer w(out);
    // The zero byte is added as a string of its own, because a zero inside the literal would end
    // it there. Slash, 0x7f and UTF-8 bytes must pass through unescaped.
    w.string(std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f \xc3\xa9") + std::string(1, '\0'));
    EXPECT_EQ(out, "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xc3\xa9\\u0000\"");
}

TEST(ShareWriter, IndentedForm) {
    std::string out;
    // The second argument is the number of spaces for each level; without it the output has no
    // spaces or line breaks. The caller gives only keys and values, and the writer adds commas and
    // breaks. Empty containers stay closed on one line.
    Writer w(out, 2);
    w.begin_object();
    w.key("a");
    w.u64(1);
    w.key("b");
    w.begin_array();
    w.string("x");
    w.null();
    w.end_array();
    w.key("c");
    w.begin_object();
    w.end_object();
    w.key("d");
    w.begin_array();
    w.end_array();
    w.end_object();
    EXPECT_EQ(out, "{\n  \"a\": 1,\n  \"b\": [\n    \"x\",\n    null\n  ],\n  \"c\": {},\n  \"d\": []\n}");
}

}  // namespace
}  // namespace vellumo::share
