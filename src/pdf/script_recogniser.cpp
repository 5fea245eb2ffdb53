/*
 * Decides by a single forward pass whether a script consists of listed calls with literal
 * arguments. The UTF-8 text is first decoded to code points, which a Scanner then walks with one
 * shared position: each step starts where the last one stopped and nothing backs up. Blanks are
 * skipped before each token is looked at, and the first unexpected character ends the scan with
 * false. The blank test decodes the same way and shares the scanner's notion of white space.
 */
#include "pdf/script_recogniser.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vellumo::pdf {

namespace {

// Bounds the mutual recursion of skip_value and skip_argument_list, so a long run of "[" cannot
// exhaust the call stack. A call's own list is depth 0; depth 64 is still read, 65 is refused.
constexpr int kMaxNesting = 64;

constexpr std::array<std::u32string_view, 17> kFunctions = {
    U"AFNumber_Format",  U"AFNumber_Keystroke",  U"AFPercent_Format",      U"AFPercent_Keystroke",
    U"AFDate_Format",    U"AFDate_FormatEx",     U"AFDate_Keystroke",      U"AFDate_KeystrokeEx",
    U"AFTime_Format",    U"AFTime_FormatEx",     U"AFTime_Keystroke",      U"AFTime_KeystrokeEx",
    U"AFSpecial_Format", U"AFSpecial_Keystroke", U"AFSpecial_KeystrokeEx", U"AFSimple_Calculate",
    U"AFRange_Validate"};

// UTF-8 to code points; invalid sequences become U+FFFD.
std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead. For E2 82 AC the length is 3 and the code point grows from 0x2 to 0x82
        // to 0x20AC.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are refused, so C0 A8 does not pass
        // for "(".
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // Only one byte is skipped, so decoding resumes at the very next byte and a valid
        // character after a broken lead is kept.
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(len);
    }
    return out;
}

bool is_identifier_char(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
}

class Scanner {
public:
    explicit Scanner(std::u32string text) : s_(std::move(text)) {}

    bool scan() {
        int calls = 0;
        for (;;) {
            skip_blank();
            // A script of nothing but blanks, comments or semicolons has no call and answers
            // false.
            if (at_end()) return calls > 0;
            if (s_[pos_] == ';') {
                ++pos_;
                continue;
            }
            const auto name = read_identifier();
            if (name.empty()) return false;
            // The whole identifier is compared, so a longer name that merely begins with a listed
            // one fails.
            if (std::find(kFunctions.begin(), kFunctions.end(), name) == kFunctions.end()) return false;
            skip_blank();
            if (at_end() || s_[pos_] != '(') return false;
            ++pos_;
            if (!skip_argument_list(U')', 0)) return false;
            ++calls;
        }
    }

private:
    bool at_end() const { return pos_ >= s_.size(); }

    void skip_blank() {
        for (;;) {
            if (at_end()) return;
            if (is_unicode_space(s_[pos_])) {
                ++pos_;
            } else if (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                const auto nl = s_.find(U'\n', pos_ + 2);
                pos_ = nl == std::u32string::npos ? s_.size() : nl;
            } else if (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                const auto end = s_.find(U"*/", pos_ + 1 + 1);
                pos_ = end == std::u32string::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Empty when no identifier character stands here, with the position unmoved. The view points
    // into s_, which must stay unchanged while it is used.
    std::u32string_view read_identifier() {
        const std::size_t start = pos_;
        while (!at_end() && is_identifier_char(s_[pos_])) ++pos_;
        return std::u32string_view(s_).substr(start, pos_ - start);
    }

    // The caller makes sure the position is not at the end. On false the position is left wherever
    // reading stopped, since the whole scan then fails.
    bool skip_value(int depth) {
        const char32_t c = s_[pos_];
        if (c == '"' || c == '\'') {
            ++pos_;
            while (!at_end()) {
                const char32_t d = s_[pos_];
                if (d == '\\') {
                    // The escaped character is passed over unseen, so an escaped quote does not
                    // end the string. This may step past the end, which is why at_end compares
                    // with >=.
                    pos_ += 2;
                    continue;
                }
                if (d == '\n') return false;
                ++pos_;
                if (d == c) return true;
            }
            return false;
        }
        if (c == '[') {
            ++pos_;
            return skip_argument_list(U']', depth + 1);
        }
        // An exponent is not taken: in "1e5" the value ends after 1, and the list then refuses the
        // "e".
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            ++pos_;
            while (!at_end() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
            return true;
        }
        const auto word = read_identifier();
        if (word == U"true" || word == U"false" || word == U"null") return true;
        if (word == U"new") {
            skip_blank();
            if (read_identifier() != U"Array") return false;
            skip_blank();
            if (at_end() || s_[pos_] != '(') return false;
            ++pos_;
            return skip_argument_list(U')', depth + 1);
        }
        return false;
    }

    // With the position just after the opening character.
    bool skip_argument_list(char32_t close, int depth) {
        if (depth > kMaxNesting) return false;
        skip_blank();
        if (!at_end() && s_[pos_] == close) {
            ++pos_;
            return true;
        }
        for (;;) {
            if (at_end() || !skip_value(depth)) return false;
            skip_blank();
            if (at_end()) return false;
            if (s_[pos_] == close) {
                ++pos_;
                return true;
            }
            // After a comma another value must follow, so "(1,)" fails: skip_value finds no word
            // at the ")".
            if (s_[pos_] != ',') return false;
            ++pos_;
            skip_blank();
            if (at_end()) return false;
        }
    }

    std::u32string s_;
    std::size_t pos_ = 0;
};

}  // namespace

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
    const auto cps = decode(text);
    // Empty text counts as blank. A broken byte decodes to U+FFFD, which is not a space, so it
    // makes the text not blank.
    return std::all_of(cps.begin(), cps.end(), is_unicode_space);
}

bool scan_javascript_tokens(std::string_view script) {
    return Scanner(decode(script)).scan();
}

}  // namespace vellumo::pdf
