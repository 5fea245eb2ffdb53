// Refusals of the JSON forms and the texts that make them.
//
// Every reader of the sharing forms fails with a FormError. Its text is one of the
// reader's fixed texts, for example
//   "missing field `id`"
//   "duplicate field `seen`"
//   "invalid length 1, expected struct Hello with 4 elements"
//   "invalid type: string \"5\", expected u64"
//   "invalid value: integer `-1`, expected u64"
//   "unknown variant `CatchUp`, expected one of `whoami`, `describe`, ..."
// or one of the text reader's syntax texts ("expected value", "trailing characters",
// "EOF while parsing a string", ...). A refusal met while reading JSON text carries
// the place where the reader stood: what() is then "{text} at line {L} column {C}"
// (lines from 1; the column counts the bytes read on that line). Refusals on the
// argument path carry no place.
//
// A refusal may echo a value that was found in the input (a string, an unknown tag).
// what() holds it whole, as a reply must; log_text() cuts each echoed value to 64
// bytes for a console or a log, and redacted_text() leaves echoed values out
// altogether (for input that may hold a secret, such as a sign-in greeting).
//
// Any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellumo::share {

// A description of a value found in the input, in the three renderings a refusal
// needs: whole, cut for logs, and without the echoed value.
struct Found {
    std::string whole;
    std::string cut;
    std::string hidden;

    static Found plain(std::string text);  // nothing echoed: "map", "null", ...
    static Found string(std::string_view value);  // string "..."
    static Found unsigned_integer(std::uint64_t v);  // integer `5`
    static Found signed_integer(std::int64_t v);
    static Found floating(double v);  // floating point `1.5`
    static Found boolean(bool v);  // boolean `true`
};

class FormError : public std::runtime_error {
public:
    explicit FormError(std::string text);
    FormError(std::string text, std::string log, std::string redacted);

    // The refusal without its place.
    const std::string& text() const { return text_; }
    bool positioned() const { return line_ != 0; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    // Gives the refusal its place; a refusal keeps the first place it was given.
    void set_position(std::size_t line, std::size_t column);

    std::string log_text() const;
    std::string redacted_text() const;

    // The readers' texts.
    static FormError missing_field(std::string_view key);
    static FormError duplicate_field(std::string_view key);
    static FormError invalid_length(std::size_t count, std::string_view expected);
    static FormError invalid_type(const Found& found, std::string_view expected);
    static FormError invalid_value(const Found& found, std::string_view expected);
    // names: the accepted names in declaration order (see variant_list()).
    static FormError unknown_variant(std::string_view name, std::string_view expected_list);

private:
    std::string with_position(const std::string& text) const;
    std::string text_, log_, redacted_;
    std::size_t line_ = 0, column_ = 0;
};

// "`a`" / "`a` or `b`" / "one of `a`, `b`, `c`"; "there are no variants" for none.
template <typename Names>
std::string variant_list(const Names& names) {
    std::string out;
    const std::size_t n = std::size(names);
    if (n == 0) return "there are no variants";
    if (n == 1) return "`" + std::string(*std::begin(names)) + "`";
    if (n == 2) {
        auto it = std::begin(names);
        out = "`" + std::string(*it) + "` or `";
        ++it;
        return out + std::string(*it) + "`";
    }
    out = "one of ";
    bool first = true;
    for (const auto& name : names) {
        if (!first) out += ", ";
        first = false;
        out += "`";
        out += name;
        out += "`";
    }
    return out;
}

// The shortest decimal text that reads back as the same double, with a "." or an
// exponent so that it reads back as a float: 1.0, 1.5, 0.001, 1e20, 1.5e-7, -0.0.
// Fixed notation while the value has at most 16 integer digits and at most 4 zeros
// after the point, else a mantissa and an exponent ("e", a "-" when negative).
// Not for infinities or NaN (those have no JSON form).
std::string float_text(double value);

}  // namespace vellumo::share
