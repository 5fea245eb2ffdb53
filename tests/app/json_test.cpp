#include "app/json.hpp"
#include "app/args.hpp"

#include <gtest/gtest.h>

using namespace vellumo::app;

namespace {

std::string nested(int depth, const std::string& inner = "1") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += i % 2 ? "{\"k\":" : "[";
    s += inner;
    for (int i = depth - 1; i >= 0; --i) s += i % 2 ? "}" : "]";
    return s;
}

}  // namespace

TEST(BoundedJson, AcceptsUpToTheBoundAndRefusesPastIt) {
    struct Case {
        std::string text;
        const char* error;  // nullptr: parses
    };
    const Case cases[] = {
        {nested(kMaxJsonDepth), nullptr},
        {nested(kMaxJsonDepth + 1), "JSON nested deeper than 512 levels"},
        {nested(200000), "JSON nested deeper than 512 levels"},
        {"{\"a\":" + nested(200000) + ",\"b\":2}", "JSON nested deeper than 512 levels"},
        {"[1,2", "parse error"},
    };
    for (const auto& c : cases) {
        if (!c.error) {
            EXPECT_NO_THROW(parse_json(c.text));
            continue;
        }
        try {
            parse_json(c.text);
            ADD_FAILURE() << "parsed: " << c.text.substr(0, 40);
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// A request body nested far past the bound, with a second key after it (the
// ordered value copies the first one when the second arrives), is one clear
// argument error, not a crash.
TEST(BoundedJson, DeepRequestBodyIsAnArgumentError) {
    Args a("read_pdf_file", Payload::json("{\"x\":" + nested(100000) + ",\"path\":\"/tmp/a.pdf\"}"));
    try {
        a.text("path");
        FAIL() << "no error";
    } catch (const ArgError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "invalid args for command `read_pdf_file`: JSON nested deeper than 512 levels");
    }
}
