// The form-formatting script recogniser: answers true only when a script is
// nothing but calls of the viewer's built-in formatting, keystroke,
// calculation and validation functions (AFNumber_Format and its companions)
// with literal arguments. It recognises; it does not parse: whatever it does
// not know makes the answer false.
//
// Recognised: the seventeen names AFNumber_Format, AFNumber_Keystroke,
// AFPercent_Format, AFPercent_Keystroke, AFDate_Format, AFDate_FormatEx,
// AFDate_Keystroke, AFDate_KeystrokeEx, AFTime_Format, AFTime_FormatEx,
// AFTime_Keystroke, AFTime_KeystrokeEx, AFSpecial_Format, AFSpecial_Keystroke,
// AFSpecial_KeystrokeEx, AFSimple_Calculate, AFRange_Validate; each followed by
// "(" and a list of literals (strings, numbers, true/false/null, arrays and
// `new Array(...)`), calls separated by optional ";", with blanks and comments
// anywhere between tokens. Arrays nested deeper than 64 levels answer false.
//
// Any thread.
#pragma once

#include <string_view>

namespace vellumo::pdf {

// `script` is UTF-8 text.
bool scan_javascript_tokens(std::string_view script);

// Whether the UTF-8 text is empty or only White_Space characters.
bool is_blank(std::string_view text);

// Whether the code point is White_Space in Unicode.
bool is_unicode_space(char32_t c);

}  // namespace vellumo::pdf
