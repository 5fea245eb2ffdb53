/*
 * Reads single values and choices of names from a Cursor, for the record templates to build on.
 * The value readers peek first, so that a value of the wrong kind is refused by fail_type() before
 * anything is consumed, and then check the range. The choice readers turn a name into its index
 * through match_name(); where the paths differ they use TextCursor's own methods on text and look
 * at the held node on the tree paths. one_key_open() and one_key_close() are a pair: the caller
 * must read exactly one value between them.
 */
#include "forms/record.hpp"

namespace vellumo::share {

// An integer must arrive as Unsigned to be accepted. A Signed one has the right type but a wrong
// value ("invalid value"); a Float is a wrong type, even when it holds a whole number such as 5.0.
std::uint64_t read_u64(Cursor& c) {
    if (c.peek() != Token::Number) c.fail_type("u64");
    const Number n = c.read_number();
    switch (n.kind) {
    case Number::Kind::Unsigned: return n.u;
    case Number::Kind::Signed: throw FormError::invalid_value(Found::signed_integer(n.i), "u64");
    case Number::Kind::Float: break;
    }
    throw FormError::invalid_type(Found::floating(n.f), "u64");
}

std::int64_t read_i64(Cursor& c) {
    if (c.peek() != Token::Number) c.fail_type("i64");
    const Number n = c.read_number();
    switch (n.kind) {
    case Number::Kind::Unsigned:
        // Checked before the cast, which would turn 9223372036854775808, one above the largest
        // i64, into a negative number.
        if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw FormError::invalid_value(Found::unsigned_integer(n.u), "i64");
        return static_cast<std::int64_t>(n.u);
    case Number::Kind::Signed: return n.i;
    case Number::Kind::Float: break;
    }
    throw FormError::invalid_type(Found::floating(n.f), "i64");
}

std::uint32_t read_u32(Cursor& c) {
    if (c.peek() != Token::Number) c.fail_type("u32");
    const Number n = c.read_number();
    switch (n.kind) {
    case Number::Kind::Unsigned:
        // Without this check the cast would keep only the low 32 bits, and 4294967296 would be
        // read as 0.
        if (n.u > std::numeric_limits<std::uint32_t>::max())
            throw FormError::invalid_value(Found::unsigned_integer(n.u), "u32");
        return static_cast<std::uint32_t>(n.u);
    case Number::Kind::Signed: throw FormError::invalid_value(Found::signed_integer(n.i), "u32");
    case Number::Kind::Float: break;
    }
    throw FormError::invalid_type(Found::floating(n.f), "u32");
}

bool read_boolean(Cursor& c) {
    const Token t = c.peek();
    if (t != Token::True && t != Token::False) c.fail_type("a boolean");
    return c.read_bool();
}

std::string read_text_value(Cursor& c) {
    if (c.peek() != Token::String) c.fail_type("a string");
    // Copied because the view is valid only until the next call on the cursor.
    return std::string(c.read_string());
}

Bytes read_bytes(Cursor& c) {
    if (c.peek() != Token::String) c.fail_type("a string");
    // Decoded straight from the text (or the held value) without a copy of the string.
    return base64_decode(c.read_string());
}

FreeMap read_free_map(Cursor& c) {
    if (c.peek() != Token::Object) c.fail_type("a map");
    FreeMap out;
    c.enter_object();
    std::string_view key;
    while (c.next_key(key)) {
        std::string k(key);
        // Assigning through operator[] is what lets a repeated key keep its last value; emplace()
        // would keep the first.
        out[std::move(k)] = c.read_free();
    }
    c.leave_object();
    return out;
}

std::size_t match_name(std::string_view name, std::span<const std::string_view> names) {
    // The comparison is exact, including case. The index follows the order of names, and callers
    // use it to select the variant, so reordering a list changes what an index means.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    throw FormError::unknown_variant(name, variant_list(names));
}

std::size_t read_name_choice(Cursor& c, std::span<const std::string_view> names) {
    const Token t = c.peek();
    if (t == Token::String) return match_name(c.read_string(), names);
    if (c.path() == Path::Text) {
        // The cast relies on Path::Text being reported by TextCursor alone; choice_key() and
        // close_choice_object() are not part of Cursor.
        auto& tc = static_cast<TextCursor&>(c);
        if (t != Token::Object) tc.fail_expected_value();
        tc.enter_object();
        // The name is matched before the value is looked at, so an unknown name is reported first
        // even when its value is wrong too.
        const std::size_t index = match_name(tc.choice_key(), names);
        if (tc.peek() != Token::Null) tc.fail_type("unit");
        tc.read_null();
        tc.close_choice_object();
        return index;
    }
    // The object is examined through its node without being entered, so the cursor still stands
    // before it until skip().
    const Buffered* n = c.node();
    if (t != Token::Object) c.fail_type("string or map");
    if (n->members.size() != 1) throw FormError::invalid_value(Found::plain("map"), "map with a single key");
    const std::size_t index = match_name(n->members[0].first, names);
    const Buffered& value = n->members[0].second;
    // For a name `a`, {"a": {}} is accepted on the buffered path and refused on the argument path;
    // {"a": null} is accepted on both.
    const bool unit = value.kind == Buffered::Kind::Null ||
                      (c.path() == Path::Buffered && value.kind == Buffered::Kind::Object && value.members.empty());
    if (!unit) throw FormError::invalid_type(TreeCursor::found(value), "unit");
    // Moves past the whole object checked above; otherwise the caller would meet the same value
    // again.
    c.skip();
    return index;
}

std::size_t read_tag_name(Cursor& c, std::span<const std::string_view> names, bool accept_index) {
    const Token t = c.peek();
    if (t == Token::String) return match_name(c.read_string(), names);
    if (t == Token::Number && accept_index && c.path() == Path::Buffered) {
        const Number n = c.read_number();
        if (n.kind == Number::Kind::Unsigned) {
            // With three names, 2 is returned as it is, and 3 is refused with "variant index 0 <=
            // i < 3".
            if (n.u < names.size()) return static_cast<std::size_t>(n.u);
            throw FormError::invalid_value(Found::unsigned_integer(n.u),
                                           "variant index 0 <= i < " + std::to_string(names.size()));
        }
        throw FormError::invalid_type(n.kind == Number::Kind::Signed ? Found::signed_integer(n.i) : Found::floating(n.f),
                                      "variant identifier");
    }
    // A number also ends here when an index is not accepted or the path is not buffered.
    // fail_type() does not return, so no result is needed.
    c.fail_type("variant identifier");
}

void read_unit_content(Cursor& c, std::string_view choice, std::string_view variant) {
    if (c.peek() != Token::Null) c.fail_type("unit variant " + std::string(choice) + "::" + std::string(variant));
    c.read_null();
}

std::size_t one_key_open(Cursor& c, std::span<const std::string_view> names) {
    const Token t = c.peek();
    if (t == Token::String) {
        // The result is dropped on purpose: the call is made so that an unknown name is refused as
        // such, before a known one is refused for lacking its value.
        match_name(c.read_string(), names);
        throw FormError::invalid_type(Found::plain("unit variant"), "newtype variant");
    }
    if (c.path() == Path::Text) {
        auto& tc = static_cast<TextCursor&>(c);
        if (t != Token::Object) tc.fail_expected_value();
        tc.enter_object();
        // The cursor now stands before the value. Whether a second key follows is not known yet on
        // this path; one_key_close() finds out.
        return match_name(tc.choice_key(), names);
    }
    if (t != Token::Object) c.fail_type("string or map");
    // A tree knows its member count, so a second key is refused here, before the value is read,
    // and next_key() below is certain to find a key.
    if (c.node()->members.size() != 1) throw FormError::invalid_value(Found::plain("map"), "map with a single key");
    c.enter_object();
    std::string_view key;
    c.next_key(key);
    return match_name(key, names);
}

void one_key_close(Cursor& c) {
    // On text this demands the closing brace, so a second key is refused only after the first
    // value has been read.
    if (c.path() == Path::Text)
        static_cast<TextCursor&>(c).close_choice_object();
    else
        c.leave_object();
}

}  // namespace vellumo::share
