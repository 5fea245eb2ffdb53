/*
 * Builds the texts of refusals, each in three renderings: whole, cut for a log, and with echoed
 * strings left out. A Found describes the offending value in these renderings; invalid_type() and
 * invalid_value() join it to what was expected and hand the three texts to FormError. The place is
 * stored apart from the texts: set_position() rebuilds what() with it, while the log and redacted
 * texts get it each time they are asked for. float_text() lays out a double from its shortest
 * digits, so that a refused number reads like JSON.
 */
#include "forms/error.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vellumo::share {

namespace {

// Counted in bytes of the raw value, before escaping; the quoted text in a log can therefore be
// longer than this.
constexpr std::size_t kLogEcho = 64;

// A string between double quotes with its special characters escaped, the way the
// readers show a string they refuse.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those of a UTF-8 sequence (0x80 and up) fail the c <
    // 0x20 test and pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                static const char* hex = "0123456789abcdef";
                out += "\\u{";
                if (c >= 0x10) out += hex[c >> 4];
                out += hex[c & 15];
                out += "}";
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut_utf8(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    // s[end] is the first byte to be dropped. While it is a continuation byte the cut would fall
    // inside a character, so it moves back to the lead byte, which is dropped too. With 63 ASCII
    // bytes followed by a two-byte character and a limit of 64, 63 bytes remain.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

}  // namespace

// All three renderings get the same text, so the numbers and booleans built through here appear in
// each of them.
Found Found::plain(std::string text) { return Found{text, text, text}; }

Found Found::string(std::string_view value) {
    Found f;
    f.whole = "string " + quoted(value);
    // The raw value is cut first and quoted afterwards, so an escape is never split; the ellipsis
    // stands outside the closing quote.
    if (value.size() > kLogEcho)
        f.cut = "string " + quoted(cut_utf8(value, kLogEcho)) + "…";
    else
        f.cut = f.whole;
    f.hidden = "string";
    return f;
}

Found Found::unsigned_integer(std::uint64_t v) { return plain("integer `" + std::to_string(v) + "`"); }
Found Found::signed_integer(std::int64_t v) { return plain("integer `" + std::to_string(v) + "`"); }
Found Found::floating(double v) { return plain("floating point `" + float_text(v) + "`"); }
Found Found::boolean(bool v) { return plain(v ? "boolean `true`" : "boolean `false`"); }

FormError::FormError(std::string text) : FormError(text, text, text) {}

// The base is initialised before the members, so it copies the text before text_ moves it away.
FormError::FormError(std::string text, std::string log, std::string redacted)
    : std::runtime_error(text), text_(std::move(text)), log_(std::move(log)), redacted_(std::move(redacted)) {}

void FormError::set_position(std::size_t line, std::size_t column) {
    if (positioned() || line == 0) return;
    line_ = line;
    column_ = column;
    // std::runtime_error cannot change its message, so the base part is replaced. line_ and
    // column_ must be set before this, because with_position() adds nothing while the refusal has
    // no place; text_ itself stays without one.
    static_cast<std::runtime_error&>(*this) = std::runtime_error(with_position(text_));
}

std::string FormError::with_position(const std::string& text) const {
    if (!positioned()) return text;
    return text + " at line " + std::to_string(line_) + " column " + std::to_string(column_);
}

std::string FormError::log_text() const { return with_position(log_); }
std::string FormError::redacted_text() const { return with_position(redacted_); }

FormError FormError::missing_field(std::string_view key) { return FormError("missing field `" + std::string(key) + "`"); }

FormError FormError::duplicate_field(std::string_view key) {
    return FormError("duplicate field `" + std::string(key) + "`");
}

FormError FormError::invalid_length(std::size_t count, std::string_view expected) {
    return FormError("invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

FormError FormError::invalid_type(const Found& found, std::string_view expected) {
    // Only the found value differs between the renderings; the expected part is never cut or
    // hidden.
    const std::string tail = ", expected " + std::string(expected);
    return FormError("invalid type: " + found.whole + tail, "invalid type: " + found.cut + tail,
                     "invalid type: " + found.hidden + tail);
}

FormError FormError::invalid_value(const Found& found, std::string_view expected) {
    const std::string tail = ", expected " + std::string(expected);
    return FormError("invalid value: " + found.whole + tail, "invalid value: " + found.cut + tail,
                     "invalid value: " + found.hidden + tail);
}

FormError FormError::unknown_variant(std::string_view name, std::string_view expected_list) {
    // The tail starts with the closing backquote, so the ellipsis of a cut name falls inside the
    // quotes, unlike in Found::string(). The name is echoed without escaping.
    const std::string tail = "`, expected " + std::string(expected_list);
    std::string cut(cut_utf8(name, kLogEcho));
    if (cut.size() < name.size()) cut += "…";
    return FormError("unknown variant `" + std::string(name) + tail, "unknown variant `" + cut + tail,
                     "unknown variant `…" + tail);
}

std::string float_text(double value) {
    // -0.0 compares equal to 0, so only signbit() can tell them apart.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // Shortest round-trip digits, then laid out by the rules above.
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same double; for
    // a finite value that fits well within the buffer.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string out;
    if (sci.front() == '-') {
        out = "-";
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    // atoi accepts the sign and leading zeros of the exponent: "+03" gives 3, "-07" gives -7.
    const int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int length = static_cast<int>(digits.size());
    const int kk = exp10 + 1;  // digits before the point: 10^(kk-1) <= v < 10^kk
    // k is the count of zeros to add after the digits; negative when some digits belong after the
    // point. 1234.5 has digits 12345 and exponent 3, so kk is 4 and k is -1.
    const int k = kk - length;
    // Whole numbers: 1e15 has kk 16 and k 15 and is written out with 15 zeros and ".0"; 1e16 has
    // kk 17 and falls through to the exponent form.
    if (0 <= k && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (0 < kk && kk <= 16) {
        // The point falls inside the digits: 12345 with kk 4 gives 1234.5.
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (-5 < kk && kk <= 0) {
        // Below 1, -kk zeros follow the point: 0.00001 has kk -4 and stays fixed, while 0.000001
        // has kk -5 and becomes 1e-6.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        // Printing the number again drops the plus sign and zero padding of to_chars: "1.5e-07"
        // becomes "1.5e-7".
        out += std::to_string(kk - 1);
    }
    return out;
}

}  // namespace vellumo::share
