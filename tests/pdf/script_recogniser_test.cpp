/*
 * Checks which scripts scan_javascript_tokens accepts: one or more known AF calls with literal
 * arguments, and nothing besides them but spacing, comments and semicolons. One test walks a table
 * of accepted and refused texts, the other feeds it nested arrays at two depths.
 */
#include "pdf/script_recogniser.hpp"

#include <gtest/gtest.h>

using vellumo::pdf::scan_javascript_tokens;

TEST(ScriptRecogniser, Table) {
    const struct {
        const char* script;
        // True only if the whole text qualifies: one foreign call after a good one, as in
        // AFNumber_Format(1); app.alert(1), makes the answer false.
        bool expected;
    } cases[] = {
        {"AFNumber_Format(2, 0, 0, 0, \"\", true);", true},
        {"AFSimple_Calculate(\"SUM\", new Array('a', 'b'));", true},
        {"AFNumber_Keystroke(2,0,0,0,\"\",true) AFNumber_Format(2,0,0,0,\"\",true)", true},
        {"/* c */ AFDate_FormatEx( // x\n \"dd/mm\" /* y */ ) ; ; AFRange_Validate(true, 0, true, 100)", true},
        {"AFSpecial_Format(0)\u2028AFTime_Format(1)", true},
        {"AFPercent_Format()", true},
        {"AFSpecial_KeystrokeEx([[1], []], null, false, -1.5, .5, +2)", true},
        {"AFDate_Keystroke('a\\\nb')", true},  // backslash and line feed inside a string
        {"afnumber_format(2)", false},
        {"AFMakeNumber(2)", false},
        {"event.value = 1", false},
        {"AFNumber_Format(2", false},
        {"AFNumber_Format", false},
        {"AFNumber_Format(x)", false},
        {"AFNumber_Format(undefined)", false},
        {"AFNumber_Format(new Date())", false},
        {"AFNumber_Format({a: 1})", false},
        {"AFNumber_Format(1e5)", false},
        {"AFNumber_Format('a\nb')", false},
        {"AFNumber_Format(1,)", false},
        {"AFNumber_Format(1,,2)", false},
        {"AFNumber_Format([1,])", false},
        {";;  // only comments\n /* and */", false},
        {"", false},
        {"/* unterminated", false},
        {"AFNumber_Format(1); app.alert(1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_javascript_tokens(c.script), c.expected) << c.script;
}

TEST(ScriptRecogniser, DeepNestingAnswersFalseWithoutExhaustingTheStack) {
    // The brackets balance, so only their depth can make this false. A reader that recursed once
    // for each bracket would need 100000 stack frames.
    std::string deep = "AFNumber_Format(" + std::string(100000, '[') + std::string(100000, ']') + ")";
    EXPECT_FALSE(scan_javascript_tokens(deep));
    // Sixty levels must still pass, which keeps the depth limit from being set too low.
    std::string fine = "AFNumber_Format(" + std::string(60, '[') + std::string(60, ']') + ")";
    EXPECT_TRUE(scan_javascript_tokens(fine));
}
