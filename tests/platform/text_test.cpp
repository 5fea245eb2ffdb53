/*
 * Checks UTF-8 validation and repair on the same inputs, and the filling of {} placeholders in
 * order with mixed argument types.
 */
#include "platform/format.hpp"
#include "platform/text.hpp"

#include <gtest/gtest.h>

using namespace vellumo;

TEST(Text, Utf8Validity) {
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    // Repair puts one U+FFFD (ef bf bd) for each bad byte, not one per broken sequence: the three
    // surrogate bytes become three marks, the two cut-short bytes two.
    const Case cases[] = {
        {"plain", true, "plain"},
        {"d\xc3\xa9j\xc3\xa0", true, "d\xc3\xa9j\xc3\xa0"},
        {"\xf0\x9f\x93\x84", true, "\xf0\x9f\x93\x84"},
        {"a\xffz", false, "a\xef\xbf\xbdz"},
        {"\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong "/"
        {"\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
        {"\xe2\x82", false, "\xef\xbf\xbd\xef\xbf\xbd"},          // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(platform::lossy_utf8(c.in), c.lossy) << c.in;
    }
}

TEST(Text, Format) {
    EXPECT_EQ(format("Command {} not found", "x"), "Command x not found");
    EXPECT_EQ(format("{} of {}: {}", 3, std::size_t{7}, std::string("ok")), "3 of 7: ok");
    EXPECT_EQ(format("{} {}", "only"), "only {}");
}
