/*
 * Reads JSON values through two cursors that offer the same peek, read, enter, next and leave
 * calls. TextCursor parses the text in one forward pass; TreeCursor walks a Buffered tree, such as
 * capture() builds, so that a value can be looked at again later. A caller peeks at the kind of a
 * value, then calls the matching read, or enters a container and alternates next_key() or
 * next_element() with reading one value until it leaves. The reads trust that earlier peek and do
 * not test the kind themselves. Faults end the reading by an exception, and the text cursor can
 * give them a line and column.
 */
#include "forms/cursor.hpp"

#include "platform/text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vellumo::share {

namespace {

// Bytes that end the quick scan of a string: the quote, the backslash, control
// characters and the start of a multi-byte UTF-8 sequence.
constexpr std::array<bool, 256> make_special() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return t;
}
constexpr auto kSpecial = make_special();

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), or 0.
std::size_t utf8_sequence(const unsigned char* p, std::size_t avail) {
    const unsigned char c = p[0];
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // counts as invalid. The range checks on p[1] below rely on cont(1) having passed.
    auto cont = [&](std::size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so the range begins at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && p[1] > 0x9F) return 0;  // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        // Below 0x90 the sequence would encode a code point under U+10000, which has a shorter
        // form.
        if (c == 0xF0 && p[1] < 0x90) return 0;
        // Above 0x8F the value would pass U+10FFFF, the end of Unicode.
        if (c == 0xF4 && p[1] > 0x8F) return 0;
        return 4;
    }
    return 0;
}

Found found_number(const Number& n) {
    switch (n.kind) {
    case Number::Kind::Unsigned: return Found::unsigned_integer(n.u);
    case Number::Kind::Signed: return Found::signed_integer(n.i);
    case Number::Kind::Float: return Found::floating(n.f);
    }
    return Found::plain("number");
}

}  // namespace

// ---------------------------------------------------------------- text

TextCursor::TextCursor(std::string_view text) : in_(text) {}

// Returns the next byte that is not white space without consuming it, or -1 at the end of the
// text. The cast to unsigned char keeps a byte such as 0xFF from looking like that -1.
int TextCursor::skip_space() {
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return -1;
}

void TextCursor::error_at(std::size_t index, const char* text) const {
    FormError e(text);
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < index && i < in_.size(); ++i)
        if (in_[i] == '\n') {
            ++line;
            start = i + 1;
        }
    e.set_position(line, index - start);
    throw e;
}

void TextCursor::place(FormError& e) const {
    // A position set where the fault arose is more exact than the cursor's present one, so it is
    // kept.
    if (e.positioned()) return;
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < pos_ && i < in_.size(); ++i)
        if (in_[i] == '\n') {
            ++line;
            start = i + 1;
        }
    e.set_position(line, pos_ - start);
}

// next_key() and choice_key() stop after the key and leave the colon owed. Whatever touches the
// value first collects it here, so a missing colon is reported when the value is asked for. Once
// collected, further calls do nothing, which lets a read follow a peek.
void TextCursor::colon() {
    if (!pending_colon_) return;
    const int b = skip_space();
    if (b == ':') {
        ++pos_;
        pending_colon_ = false;
        return;
    }
    if (b < 0) peek_error("EOF while parsing an object");
    peek_error("expected `:`");
}

// Consumes white space and an owed colon but not the value, so it may be repeated. One byte
// decides: "nope" is announced as Null and fails later in ident().
Token TextCursor::peek() {
    colon();
    switch (skip_space()) {
    // peek_error() must not return, or control would run on into the Null case.
    case -1: peek_error("EOF while parsing a value");
    case 'n': return Token::Null;
    case 't': return Token::True;
    case 'f': return Token::False;
    case '"': return Token::String;
    case '[': return Token::Array;
    case '{': return Token::Object;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return Token::Number;
    default: return Token::Other;
    }
}

void TextCursor::fail_expected_value() {
    colon();
    if (skip_space() < 0) peek_error("EOF while parsing a value");
    peek_error("expected value");
}

// Matches the letters after the first one, which the caller has stepped over. It stops behind the
// last letter; whatever follows is judged by the next call.
void TextCursor::ident(const char* rest) {
    for (const char* p = rest; *p; ++p) {
        if (pos_ >= in_.size()) error("EOF while parsing a value");
        if (in_[pos_++] != *p) error("expected ident");
    }
}

// Describes the value at the cursor for a type error. Scalars are read in full, so a malformed one
// such as "nul" raises its own syntax error instead; for arrays and objects the cursor stays on
// the opening bracket.
Found TextCursor::found_here() {
    switch (peek()) {
    case Token::Null: ++pos_; ident("ull"); return Found::plain("null");
    case Token::True: ++pos_; ident("rue"); return Found::boolean(true);
    case Token::False: ++pos_; ident("alse"); return Found::boolean(false);
    case Token::Number: return found_number(number());
    case Token::String: ++pos_; return Found::string(string_body(value_scratch_));
    case Token::Array: return Found::plain("sequence");
    case Token::Object: return Found::plain("map");
    case Token::Other: break;
    }
    peek_error("expected value");
}

FormError TextCursor::type_error(std::string_view expected) { return FormError::invalid_type(found_here(), expected); }

void TextCursor::read_null() {
    colon();
    skip_space();
    // Steps over the "n" unchecked, so peek() must have returned Token::Null.
    ++pos_;
    ident("ull");
}

bool TextCursor::read_bool() {
    colon();
    // Any first byte other than "t" is taken for the "f" of false, so this too needs a preceding
    // peek().
    if (skip_space() == 't') {
        ++pos_;
        ident("rue");
        return true;
    }
    ++pos_;
    ident("alse");
    return false;
}

Number TextCursor::read_number() {
    colon();
    skip_space();
    return number();
}

// The cursor must stand on "-" or a digit: the first byte is read without a bounds check. The
// grammar is checked by hand and integers are summed on the way; anything with a fraction, an
// exponent or too many digits is converted from the same text afterwards.
Number TextCursor::number() {
    const std::size_t start = pos_;
    const bool negative = in_[pos_] == '-';
    if (negative) ++pos_;
    auto at = [&](std::size_t i) -> int { return i < in_.size() ? static_cast<unsigned char>(in_[i]) : -1; };
    const int first = at(pos_);
    if (!is_digit(first)) {
        if (first >= 0) ++pos_;
        error("invalid number");
    }
    std::uint64_t value = 0;
    bool overflow = false;
    if (first == '0') {
        ++pos_;
        // A leading zero must stand alone: "0.5" is fine, "01" is refused.
        if (is_digit(at(pos_))) peek_error("invalid number");
    } else {
        while (is_digit(at(pos_))) {
            const unsigned d = static_cast<unsigned>(at(pos_) - '0');
            // The test comes before the multiplication, which would wrap. With value
            // 1844674407370955161 the digit 5 still fits and gives the 64-bit maximum, while 6
            // sets overflow. The remaining digits are then just stepped over and the number
            // becomes a float.
            if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
            if (!overflow) value = value * 10 + d;
            ++pos_;
        }
    }
    bool is_float = overflow;
    long exponent = 0;
    if (at(pos_) == '.') {
        is_float = true;
        ++pos_;
        if (!is_digit(at(pos_))) {
            if (at(pos_) < 0) peek_error("EOF while parsing a value");
            peek_error("invalid number");
        }
        while (is_digit(at(pos_))) ++pos_;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
        is_float = true;
        ++pos_;
        bool negative_exponent = false;
        if (at(pos_) == '+' || at(pos_) == '-') {
            negative_exponent = at(pos_) == '-';
            ++pos_;
        }
        const int d = at(pos_);
        if (d < 0) error("EOF while parsing a value");
        ++pos_;
        if (!is_digit(d)) error("invalid number");
        exponent = d - '0';
        while (is_digit(at(pos_))) {
            // Growth stops once six digits are reached, so the exponent cannot exceed 999999 and a
            // long run of digits cannot overflow it.
            if (exponent < 100000) exponent = exponent * 10 + (at(pos_) - '0');
            ++pos_;
        }
        if (negative_exponent) exponent = -exponent;
    }
    Number n;
    if (!is_float) {
        if (!negative) {
            n.kind = Number::Kind::Unsigned;
            n.u = value;
            return n;
        }
        // -0 and magnitudes beyond the signed range become floats.
        if (value != 0 && value <= std::uint64_t{1} << 63) {
            n.kind = Number::Kind::Signed;
            // The magnitude 2^63 has no positive signed counterpart, so it cannot be cast and
            // negated like the others.
            n.i = value == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                     : -static_cast<std::int64_t>(value);
            return n;
        }
    }
    n.kind = Number::Kind::Float;
    double d = 0;
    const char* b = in_.data() + start;
    const char* e = in_.data() + pos_;
    // Converts the whole literal from its sign on. from_chars() takes explicit bounds and ignores
    // the locale, so the text needs no terminator and the decimal point is a dot.
    const auto res = std::from_chars(b, e, d);
    // This error code covers both too large and too small, so the text has to tell them apart.
    // magnitude estimates the power of ten: "1e400" gives 1 + 400 = 401 and is refused, "1e-400"
    // gives 1 - 400 = -399 and reads as zero.
    if (res.ec == std::errc::result_out_of_range) {
        // Tiny magnitudes read as zero; large ones are refused.
        std::size_t i = negative ? 1 : 0;
        long magnitude = 0;
        const std::string_view text(b, static_cast<std::size_t>(e - b));
        while (i < text.size() && text[i] == '0') ++i;
        std::size_t int_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++int_digits, ++i;
        if (int_digits > 0) {
            magnitude = static_cast<long>(int_digits) + exponent;
        } else {
            long zeros = 0;
            if (i < text.size() && text[i] == '.') {
                ++i;
                while (i < text.size() && text[i] == '0') ++zeros, ++i;
            }
            // Without integer digits, the zeros after the point push the number down: "0.001e-400"
            // gives -400 - 2 = -402.
            magnitude = exponent - zeros;
        }
        if (magnitude > 0) error("number out of range");
        // The sign survives the underflow, as it does for a literal "-0".
        d = negative ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || !std::isfinite(d)) {
        error("number out of range");
    }
    n.f = d;
    return n;
}

// Reads exactly four hex digits of either case, so the result is at most 0xFFFF: "00e9" gives 233.
unsigned TextCursor::hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
        if (pos_ >= in_.size()) error("EOF while parsing a string");
        const char c = in_[pos_++];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else error("invalid escape");
        v = v * 16 + d;
    }
    return v;
}

void TextCursor::escape(std::string& out) {
    // pos_ stands after the backslash.
    if (pos_ >= in_.size()) error("EOF while parsing a string");
    const char c = in_[pos_++];
    switch (c) {
    case '"': out += '"'; return;
    case '\\': out += '\\'; return;
    case '/': out += '/'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'n': out += '\n'; return;
    case 'r': out += '\r'; return;
    case 't': out += '\t'; return;
    case 'u': break;
    default: error("invalid escape");
    }
    const unsigned n1 = hex4();
    // A low surrogate cannot come first, and one code unit alone is not a character.
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) error("lone leading surrogate in hex escape");
    if (n1 >= 0xD800 && n1 <= 0xDBFF) {
        if (pos_ >= in_.size()) error("EOF while parsing a string");
        if (in_[pos_] != '\\') {
            ++pos_;
            error("unexpected end of hex escape");
        }
        ++pos_;
        if (pos_ >= in_.size()) error("EOF while parsing a string");
        if (in_[pos_] != 'u') {
            ++pos_;
            error("unexpected end of hex escape");
        }
        ++pos_;
        const unsigned n2 = hex4();
        if (n2 < 0xDC00 || n2 > 0xDFFF) error("lone leading surrogate in hex escape");
        platform::append_utf8(out, (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
        return;
    }
    platform::append_utf8(out, n1);
}

// Returns a view either of the input or, once an escape has been met, of scratch. A view of
// scratch lasts until the next string with an escape is read into the same buffer, so callers copy
// what they must keep.
std::string_view TextCursor::string_body(std::string& scratch) {
    // pos_ stands after the opening quote. Text without escapes is returned in place.
    const std::size_t start = pos_;
    const auto* data = reinterpret_cast<const unsigned char*>(in_.data());
    const std::size_t n = in_.size();
    bool copied = false;
    // run marks the start of the stretch not yet copied to scratch. For a\nb with an escaped line
    // break, "a" is copied at the backslash, the break is appended by escape(), run moves to "b",
    // and the closing quote brings "b" over.
    std::size_t run = start;
    for (;;) {
        while (pos_ < n && !kSpecial[data[pos_]]) ++pos_;
        if (pos_ >= n) error("EOF while parsing a string");
        const unsigned char c = data[pos_];
        if (c == '"') {
            std::string_view out;
            if (copied) {
                scratch.append(in_.substr(run, pos_ - run));
                out = scratch;
            } else {
                out = in_.substr(start, pos_ - start);
            }
            ++pos_;
            return out;
        }
        if (c == '\\') {
            if (!copied) {
                // Cleared at the first escape rather than on entry, so plain strings leave the
                // buffer alone.
                scratch.clear();
                copied = true;
            }
            scratch.append(in_.substr(run, pos_ - run));
            ++pos_;
            escape(scratch);
            run = pos_;
            continue;
        }
        if (c < 0x20) {
            ++pos_;
            error("control character (\\u0000-\\u001F) found while parsing a string");
        }
        const std::size_t len = utf8_sequence(data + pos_, n - pos_);
        if (len == 0) {
            ++pos_;
            error("invalid unicode code point");
        }
        // A valid multi-byte sequence is passed over whole and stays part of the current run.
        pos_ += len;
    }
}

std::string_view TextCursor::read_string() {
    colon();
    skip_space();
    ++pos_;
    // Values and keys use separate buffers, so reading a string value does not disturb the key
    // that led to it.
    return string_body(value_scratch_);
}

void TextCursor::enter_object() {
    colon();
    skip_space();
    // Arrays and objects share this count. It also bounds the recursion of skip(), capture() and
    // read_free(), which go one level deeper per container.
    if (++depth_ > kMaxDepth) peek_error("recursion limit exceeded");
    ++pos_;
    // One flag per open container tells whether a comma is due before the next entry; the matching
    // leave call removes it.
    first_.push_back(true);
}

// Returns false with the closing brace still unread, for leave_object() to consume. After true the
// caller must read or skip the value before calling again, or the owed colon is met where a comma
// is expected.
bool TextCursor::next_key(std::string_view& key) {
    int b = skip_space();
    if (b == '}') return false;
    // A comma counts as a separator just after a first member. In "{,"  it falls through to the
    // key check and is refused there.
    if (b == ',' && !first_.back()) {
        ++pos_;
        b = skip_space();
    } else if (b < 0) {
        peek_error("EOF while parsing an object");
    } else if (!first_.back()) {
        peek_error("expected `,` or `}`");
    }
    first_.back() = false;
    if (b == '"') {
        ++pos_;
        key = string_body(key_scratch_);
        pending_colon_ = true;
        return true;
    }
    // Reached with "}" only after a comma was consumed, since a plain closing brace has already
    // returned.
    if (b == '}') peek_error("trailing comma");
    if (b < 0) peek_error("EOF while parsing a value");
    peek_error("key must be a string");
}

// May be called before next_key() has returned false; any member left over is then an error.
void TextCursor::leave_object() {
    const int b = skip_space();
    if (b == '}') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return;
    }
    if (b == ',') peek_error("trailing comma");
    if (b < 0) peek_error("EOF while parsing an object");
    peek_error("trailing characters");
}

// Reads the single key of an object that names a variant. It follows enter_object() directly and
// does no comma handling; an empty object fails because "}" is not a quote.
std::string_view TextCursor::choice_key() {
    const int b = skip_space();
    if (b < 0) peek_error("EOF while parsing a value");
    if (b != '"') fail_type("variant identifier");
    first_.back() = false;
    ++pos_;
    const std::string_view key = string_body(key_scratch_);
    pending_colon_ = true;
    return key;
}

// Ends an object opened for choice_key(). After its one member nothing but the closing brace is
// accepted, so a comma is an error even before another key.
void TextCursor::close_choice_object() {
    const int b = skip_space();
    if (b == '}') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return;
    }
    if (b < 0) peek_error("EOF while parsing an object");
    peek_error("expected value");
}

void TextCursor::enter_array() {
    colon();
    skip_space();
    if (++depth_ > kMaxDepth) peek_error("recursion limit exceeded");
    ++pos_;
    first_.push_back(true);
}

// Leaves the cursor on the first byte of the element, or on the closing bracket when it returns
// false. A comma straight after the opening bracket passes as an element and is refused when the
// value is read.
bool TextCursor::next_element() {
    int b = skip_space();
    if (b == ']') return false;
    if (b == ',' && !first_.back()) {
        ++pos_;
        b = skip_space();
    } else if (b < 0) {
        peek_error("EOF while parsing a list");
    } else if (!first_.back()) {
        peek_error("expected `,` or `]`");
    }
    first_.back() = false;
    if (b == ']') peek_error("trailing comma");
    if (b < 0) peek_error("EOF while parsing a value");
    return true;
}

// A caller that wants a fixed number of elements may leave early. Surplus elements then fail here,
// and "[1,]" is told apart from "[1,2]" by looking past the comma.
void TextCursor::leave_array() {
    const int b = skip_space();
    if (b == ']') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return;
    }
    if (b == ',') {
        ++pos_;
        if (skip_space() == ']') peek_error("trailing comma");
        peek_error("trailing characters");
    }
    if (b < 0) peek_error("EOF while parsing a list");
    peek_error("trailing characters");
}

// Drops a value but still parses all of it, so a syntax error inside an ignored member is
// reported.
void TextCursor::skip() {
    switch (peek()) {
    case Token::Null: read_null(); return;
    case Token::True:
    case Token::False: read_bool(); return;
    case Token::Number: read_number(); return;
    case Token::String: read_string(); return;
    case Token::Array:
        enter_array();
        while (next_element()) skip();
        leave_array();
        return;
    case Token::Object: {
        enter_object();
        std::string_view key;
        while (next_key(key)) skip();
        leave_object();
        return;
    }
    case Token::Other: break;
    }
    peek_error("expected value");
}

// Builds a tree of the value for a TreeCursor to read later. Members are appended in text order
// and duplicates are kept, so the reader of the tree decides what a repeated key means.
Buffered TextCursor::capture() {
    Buffered out;
    switch (peek()) {
    case Token::Null: read_null(); return out;
    case Token::True:
    case Token::False:
        out.kind = Buffered::Kind::Bool;
        out.boolean = read_bool();
        return out;
    case Token::Number: {
        const Number n = read_number();
        switch (n.kind) {
        case Number::Kind::Unsigned: out.kind = Buffered::Kind::Unsigned; out.u = n.u; break;
        case Number::Kind::Signed: out.kind = Buffered::Kind::Signed; out.i = n.i; break;
        case Number::Kind::Float: out.kind = Buffered::Kind::Float; out.f = n.f; break;
        }
        return out;
    }
    case Token::String:
        out.kind = Buffered::Kind::String;
        {
            const std::string_view s = read_string();
            // Strings without escapes lie within the input and go to borrowed. Decoded ones lie in
            // value_scratch_, which a later string would overwrite, so they go to text.
            if (s.data() >= in_.data() && s.data() + s.size() <= in_.data() + in_.size()) {
                out.borrowed = s;
                out.is_borrowed = true;
            } else {
                out.text = s;
            }
        }
        return out;
    case Token::Array:
        out.kind = Buffered::Kind::Array;
        enter_array();
        while (next_element()) out.items.push_back(capture());
        leave_array();
        return out;
    case Token::Object: {
        out.kind = Buffered::Kind::Object;
        enter_object();
        std::string_view key;
        while (next_key(key)) {
            // The key is copied before the value is captured, because a nested object may reuse
            // the key buffer.
            std::string k(key);
            out.members.push_back({std::move(k), capture()});
        }
        leave_object();
        return out;
    }
    case Token::Other: break;
    }
    peek_error("expected value");
}

FreeValue TextCursor::read_free() {
    switch (peek()) {
    case Token::Null: read_null(); return nullptr;
    case Token::True:
    case Token::False: return read_bool();
    case Token::Number: {
        const Number n = read_number();
        switch (n.kind) {
        case Number::Kind::Unsigned: return n.u;
        case Number::Kind::Signed: return n.i;
        case Number::Kind::Float: return n.f;
        }
        return nullptr;
    }
    case Token::String: return std::string(read_string());
    case Token::Array: {
        FreeValue out = FreeValue::array();
        enter_array();
        while (next_element()) out.push_back(read_free());
        leave_array();
        return out;
    }
    case Token::Object: {
        FreeValue out = FreeValue::object();
        enter_object();
        std::string_view key;
        while (next_key(key)) {
            std::string k(key);
            // Assigning by key means the last of several equal keys wins, unlike in capture().
            out[k] = read_free();
        }
        leave_object();
        return out;
    }
    case Token::Other: break;
    }
    peek_error("expected value");
}

// To be called after the outermost value: just white space may remain.
void TextCursor::finish() {
    if (skip_space() >= 0) peek_error("trailing characters");
}

// ---------------------------------------------------------------- trees

TreeCursor::TreeCursor(const Buffered& root, Path path) : cur_(&root), path_(path) {}

Found TreeCursor::found(const Buffered& v) {
    switch (v.kind) {
    case Buffered::Kind::Null: return Found::plain("null");
    case Buffered::Kind::Bool: return Found::boolean(v.boolean);
    case Buffered::Kind::Unsigned: return Found::unsigned_integer(v.u);
    case Buffered::Kind::Signed: return Found::signed_integer(v.i);
    case Buffered::Kind::Float: return Found::floating(v.f);
    case Buffered::Kind::String: return Found::string(v.str());
    case Buffered::Kind::Array: return Found::plain("sequence");
    case Buffered::Kind::Object: return Found::plain("map");
    }
    return Found::plain("value");
}

// Hands out the current value once and clears cur_, so a second read without next_key() or
// next_element() in between throws instead of repeating the value.
const Buffered& TreeCursor::take() {
    const Buffered* v = cur_;
    cur_ = nullptr;
    if (!v) throw FormError("expected value");
    return *v;
}

// Looks without taking, so it can be repeated before the read.
Token TreeCursor::peek() {
    if (!cur_) throw FormError("expected value");
    switch (cur_->kind) {
    case Buffered::Kind::Null: return Token::Null;
    case Buffered::Kind::Bool: return cur_->boolean ? Token::True : Token::False;
    case Buffered::Kind::Unsigned:
    case Buffered::Kind::Signed:
    case Buffered::Kind::Float: return Token::Number;
    case Buffered::Kind::String: return Token::String;
    case Buffered::Kind::Array: return Token::Array;
    case Buffered::Kind::Object: return Token::Object;
    }
    return Token::Other;
}

FormError TreeCursor::type_error(std::string_view expected) { return FormError::invalid_type(found(take()), expected); }

// Like the other reads here, this does not compare the kind; the caller has peeked.
void TreeCursor::read_null() { take(); }
bool TreeCursor::read_bool() { return take().boolean; }

Number TreeCursor::read_number() {
    const Buffered& v = take();
    Number n;
    switch (v.kind) {
    case Buffered::Kind::Signed: n.kind = Number::Kind::Signed; n.i = v.i; break;
    case Buffered::Kind::Float: n.kind = Number::Kind::Float; n.f = v.f; break;
    // Sets u alone, so it relies on a fresh Number starting out as Unsigned.
    default: n.u = v.u; break;
    }
    return n;
}

std::string_view TreeCursor::read_string() { return take().str(); }

// The frame points into the tree, which must stay alive and unchanged while it is being walked.
void TreeCursor::enter_object() { stack_.push_back({&take(), 0}); }

bool TreeCursor::next_key(std::string_view& key) {
    Frame& f = stack_.back();
    if (f.index >= f.node->members.size()) return false;
    const auto& member = f.node->members[f.index++];
    key = member.first;
    // The member's value becomes current for the next read. A value left unread is simply
    // replaced, with no need for skip().
    cur_ = &member.second;
    return true;
}

void TreeCursor::leave_object() {
    stack_.pop_back();
    // Clears a last member that was not read, so it cannot be mistaken for the value after the
    // object. Members not yet visited are no error here.
    cur_ = nullptr;
}

void TreeCursor::enter_array() { stack_.push_back({&take(), 0}); }

bool TreeCursor::next_element() {
    Frame& f = stack_.back();
    if (f.index >= f.node->items.size()) return false;
    cur_ = &f.node->items[f.index++];
    return true;
}

void TreeCursor::leave_array() {
    // Copied, not referenced, because the frame is popped before its fields are used.
    const Frame f = stack_.back();
    stack_.pop_back();
    cur_ = nullptr;
    const std::size_t size = f.node->items.size();
    if (f.index >= size) return;
    if (path_ == Path::Argument) throw FormError::invalid_length(size, "fewer elements in array");
    // index is the number of elements handed out. For an array of three left after one, the error
    // carries length 3 and "1 element in sequence".
    throw FormError::invalid_length(
        size, f.index == 1 ? std::string("1 element in sequence") : std::to_string(f.index) + " elements in sequence");
}

void TreeCursor::skip() { take(); }
// Returns a copy of the subtree, so the tree being walked keeps its own.
Buffered TreeCursor::capture() { return take(); }
FreeValue TreeCursor::read_free() { return to_free(take()); }

}  // namespace vellumo::share
