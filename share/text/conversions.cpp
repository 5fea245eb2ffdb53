/*
 * Applies small text rules by passing each character through a callback. walk decodes UTF-8 and
 * hands over a code point with its bytes; the functions built on it differ in what their callbacks
 * append. Those that append the bytes return valid UTF-8 even for broken input, with U+FFFD for
 * each refused byte. hex_lower takes raw bytes and does not use walk.
 */
#include "text/conversions.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vellumo::share {

namespace {

// Calls `each(code_point, bytes)` for each scalar value of the text; an invalid
// sequence gives U+FFFD for one byte.
template <typename Each>
void walk(std::string_view s, Each&& each) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        // The lead byte gives the length and the top bits. Continuation bytes, C0, C1 and F5 to FF
        // cannot start a valid sequence, so they match no branch and leave len at 0.
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
        }
        // The length is checked before the loop reads ahead. For C3 A9 the lead gives 3, and 3 <<
        // 6 | 0x29 is U+00E9.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses forms longer than needed, surrogates and values past U+10FFFF: ED A0 80 decodes
        // to U+D800 and is refused. Two-byte forms need no test, as the lowest, C2 80, is already
        // U+0080.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            each(U'\uFFFD', std::string_view("\xEF\xBF\xBD"));
            // Only one byte is skipped, so the next may start a valid character: E2 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        each(cp, s.substr(i, len));
        i += len;
    }
}

bool ascii_alnum(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool white(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

}  // namespace

std::string normalize_pairing_code(std::string_view text) {
    std::string out;
    walk(text, [&](char32_t c, std::string_view) {
        if (!ascii_alnum(c)) return;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
    });
    return out;
}

std::string keep_ascii_alphanumerics(std::string_view text) {
    std::string out;
    walk(text, [&](char32_t c, std::string_view) {
        if (ascii_alnum(c)) out.push_back(static_cast<char>(c));
    });
    return out;
}

std::string replace_unsafe_file_chars(std::string_view text) {
    std::string out;
    walk(text, [&](char32_t c, std::string_view bytes) {
        // Tested per character, not per byte: U+0085 takes two bytes in UTF-8 and becomes one "_".
        const bool unsafe = c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|' ||
                            c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        if (unsafe)
            out.push_back('_');
        else
            out.append(bytes);
    });
    return out;
}

std::string dash_non_alphanumerics(std::string_view text) {
    std::string out;
    walk(text, [&](char32_t c, std::string_view bytes) {
        const auto cp = static_cast<UChar32>(c);
        const int8_t type = u_charType(cp);
        // Decimal digits are not Alphabetic, hence the number categories. "Room 2/b" gives
        // "Room-2-b", and U+FFFD, a symbol, becomes "-".
        const bool keep = u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
                          type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        if (keep)
            out.append(bytes);
        else
            out.push_back('-');
    });
    return out;
}

std::string strip_whitespace(std::string_view text) {
    std::string out;
    walk(text, [&](char32_t c, std::string_view bytes) {
        if (!white(c)) out.append(bytes);
    });
    return out;
}

std::string trim_whitespace(std::string_view text) {
    std::size_t start = std::string_view::npos, end = 0;
    std::string out;
    walk(text, [&](char32_t c, std::string_view bytes) {
        if (!white(c)) {
            // Leading white space is not appended; later white space is, but without moving end. "
            // a b " builds "a b " with end at 3 and returns "a b".
            if (start == std::string_view::npos) start = out.size();
            out.append(bytes);
            end = out.size();
        } else if (start != std::string_view::npos) {
            out.append(bytes);
        }
    });
    if (start == std::string_view::npos) return {};
    return out.substr(start, end - start);
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const auto b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string lowercase(std::string_view text) {
    // Bad bytes are replaced first, so ICU gets valid UTF-8 and the number of U+FFFD follows
    // walk's rule.
    std::string clean;
    walk(text, [&](char32_t, std::string_view bytes) { clean.append(bytes); });
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(clean.data(), static_cast<int32_t>(clean.size())));
    // The root locale keeps the result independent of the computer's settings; under Turkish rules
    // "I" would become a dotless i.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Names that differ only in case count as equal, so neither comes before the other; "adam" comes
// before "Zoe".
bool compare_names_lowercase(std::string_view a, std::string_view b) {
    return lowercase(a) < lowercase(b);
}

std::string cut_chars(std::string_view text, std::size_t count) {
    std::string out;
    std::size_t n = 0;
    walk(text, [&](char32_t, std::string_view bytes) {
        // Counts code points, not bytes: "héllo" cut to 2 keeps three bytes, while a letter and a
        // separate combining accent count as two.
        if (n++ < count) out.append(bytes);
    });
    return out;
}

std::string clean_device_name(std::string_view name) {
    // Trimmed before the cut, so leading white space does not use up the 80 characters.
    std::string cut = cut_chars(trim_whitespace(name), 80);
    return cut.empty() ? std::string("Computer") : cut;
}

}  // namespace vellumo::share
