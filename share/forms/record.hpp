// Record mapping: the reading rules shared by every record of the sharing forms.
//
// A record is described once by a RecordForm (its declared keys in order, each with
// a presence and a value codec); read_record() and write_record() follow from it:
//
//   - Object form: keys in any order, compared byte for byte; undeclared keys are
//     skipped (their value must still be well-formed); a declared key met a second
//     time is refused at once with "duplicate field `{key}`"; after the last key the
//     first missing required key in declaration order is refused with
//     "missing field `{key}`" (an Optional or Defaulted key may be missing).
//   - Array form (unless the form refuses it): the values in declaration order. When
//     the array ends early, Defaulted keys take their defaults and the first other key
//     is refused with "invalid length {its position}, expected struct {Name} with {N}
//     elements"; so an Optional key must be given, as null, in the array form. Surplus
//     values are refused by the path's rule (Cursor::leave_array).
//   - Anything else: "invalid type: {found}, expected {expecting}", expecting being
//     "struct {Name}" or, for the content of a tagged variant, "struct variant A::B"
//     (whose array form is refused the same way: "sequence").
//
// Writing puts every key in declaration order; an absent optional value is null.
//
// The value codecs: Codec<T> for u64 ("u64"), i64 ("i64"), u32 ("u32"), bool
// ("a boolean"), std::string ("a string"), Bytes (a Base64 string: "a string", then
// the decoder's texts), FreeValue (anything), std::optional<T> (null or T),
// std::vector<T> ("a sequence"), FreeMap (a map of free values, "a map"; a key given
// twice keeps its last value) and every record that declares its own Codec.
//
// Also here: the choice of names, the adjacently tagged, internally tagged and
// one-key choices, and the entry points for the text and argument paths.
//
// One reading per cursor, on one thread.
#pragma once

#include "forms/base64.hpp"
#include "forms/cursor.hpp"
#include "forms/error.hpp"
#include "forms/value.hpp"
#include "forms/writer.hpp"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vellumo::share {

using FreeMap = std::map<std::string, FreeValue>;

// ---------------------------------------------------------------- entry points

// Reads one value from a whole frame body or file text with `reader(Cursor&)`; only
// white space may follow ("trailing characters"). A refusal carries its place.
template <typename Reader>
auto read_text(std::string_view text, Reader&& reader) {
    TextCursor c(text);
    try {
        auto value = reader(static_cast<Cursor&>(c));
        c.finish();
        return value;
    } catch (FormError& e) {
        c.place(e);
        throw;
    }
}

// Reads an IPC argument (the shell's parsed value) on the argument path.
template <typename Reader>
auto read_argument(const nlohmann::ordered_json& value, Reader&& reader) {
    const Buffered tree = from_argument(value);
    TreeCursor c(tree, Path::Argument);
    return reader(static_cast<Cursor&>(c));
}

// Reads a held value on the buffered path.
template <typename Reader>
auto read_buffered(const Buffered& value, Reader&& reader) {
    TreeCursor c(value, Path::Buffered);
    return reader(static_cast<Cursor&>(c));
}

// ---------------------------------------------------------------- values

std::uint64_t read_u64(Cursor& c);
std::int64_t read_i64(Cursor& c);
std::uint32_t read_u32(Cursor& c);
bool read_boolean(Cursor& c);
std::string read_text_value(Cursor& c);
Bytes read_bytes(Cursor& c);
FreeMap read_free_map(Cursor& c);

template <typename T, typename Enable = void>
struct Codec;  // declared for each value kind and record

template <>
struct Codec<std::uint64_t> {
    static std::uint64_t read(Cursor& c) { return read_u64(c); }
    static void write(Writer& w, std::uint64_t v) { w.u64(v); }
};
template <>
struct Codec<std::int64_t> {
    static std::int64_t read(Cursor& c) { return read_i64(c); }
    static void write(Writer& w, std::int64_t v) { w.i64(v); }
};
template <>
struct Codec<std::uint32_t> {
    static std::uint32_t read(Cursor& c) { return read_u32(c); }
    static void write(Writer& w, std::uint32_t v) { w.u64(v); }
};
template <>
struct Codec<bool> {
    static bool read(Cursor& c) { return read_boolean(c); }
    static void write(Writer& w, bool v) { w.boolean(v); }
};
template <>
struct Codec<std::string> {
    static std::string read(Cursor& c) { return read_text_value(c); }
    static void write(Writer& w, const std::string& v) { w.string(v); }
};
template <>
struct Codec<Bytes> {
    static Bytes read(Cursor& c) { return read_bytes(c); }
    static void write(Writer& w, const Bytes& v) { w.bytes(v); }
};
template <>
struct Codec<FreeValue> {
    static FreeValue read(Cursor& c) { return c.read_free(); }
    static void write(Writer& w, const FreeValue& v) { w.free(v); }
};
template <>
struct Codec<FreeMap> {
    static FreeMap read(Cursor& c) { return read_free_map(c); }
    static void write(Writer& w, const FreeMap& v) {
        w.begin_object();
        for (const auto& [k, value] : v) {
            w.key(k);
            w.free(value);
        }
        w.end_object();
    }
};
template <typename T>
struct Codec<std::optional<T>> {
    static std::optional<T> read(Cursor& c) {
        if (c.peek() == Token::Null) {
            c.read_null();
            return std::nullopt;
        }
        return Codec<T>::read(c);
    }
    static void write(Writer& w, const std::optional<T>& v) {
        if (v)
            Codec<T>::write(w, *v);
        else
            w.null();
    }
};

// A list: a JSON array whose elements are read by `element`.
template <typename T, typename Element>
std::vector<T> read_list(Cursor& c, Element&& element) {
    if (c.peek() != Token::Array) c.fail_type("a sequence");
    std::vector<T> out;
    c.enter_array();
    while (c.next_element()) out.push_back(element(c));
    c.leave_array();
    return out;
}

template <typename T>
struct Codec<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static std::vector<T> read(Cursor& c) { return read_list<T>(c, [](Cursor& e) { return Codec<T>::read(e); }); }
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_array();
        for (const auto& item : v) Codec<T>::write(w, item);
        w.end_array();
    }
};

// ---------------------------------------------------------------- records

enum class Presence {
    Required,   // must be given
    Optional,   // may be missing in the object form (absent); must be given in the array form
    Defaulted,  // may be missing in both forms; keeps the record's default
};

template <typename R>
struct Field {
    std::string_view key;
    Presence presence;
    void (*read)(Cursor&, R&);
    void (*write)(Writer&, const R&);
};

template <typename M>
struct member_of;
template <typename R, typename T>
struct member_of<T R::*> {
    using record = R;
    using type = T;
};

// A field read and written by the codec of the member's type.
template <auto Member>
constexpr Field<typename member_of<decltype(Member)>::record> field(std::string_view key,
                                                                    Presence presence = Presence::Required) {
    using R = typename member_of<decltype(Member)>::record;
    using T = typename member_of<decltype(Member)>::type;
    return {key, presence, [](Cursor& c, R& r) { r.*Member = Codec<T>::read(c); },
            [](Writer& w, const R& r) { Codec<T>::write(w, r.*Member); }};
}

template <typename R>
struct RecordForm {
    std::string expecting;  // "struct Actor", "struct variant Command::CatchUp"
    std::vector<Field<R>> fields;
    bool array_form = true;

    std::string count_text() const {
        return expecting + " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements");
    }
};

template <typename R>
R read_record(Cursor& c, const RecordForm<R>& form, R record = R{}) {
    const std::size_t n = form.fields.size();
    const Token t = c.peek();
    if (t == Token::Object) {
        c.enter_object();
        std::vector<bool> seen(n, false);
        std::string_view key;
        while (c.next_key(key)) {
            std::size_t i = 0;
            while (i < n && form.fields[i].key != key) ++i;
            if (i == n) {
                c.skip();
                continue;
            }
            if (seen[i]) throw FormError::duplicate_field(form.fields[i].key);
            seen[i] = true;
            form.fields[i].read(c, record);
        }
        for (std::size_t i = 0; i < n; ++i)
            if (!seen[i] && form.fields[i].presence == Presence::Required)
                throw FormError::missing_field(form.fields[i].key);
        c.leave_object();
        return record;
    }
    if (t == Token::Array && form.array_form) {
        c.enter_array();
        for (std::size_t i = 0; i < n; ++i) {
            if (!c.next_element()) {
                for (std::size_t j = i; j < n; ++j)
                    if (form.fields[j].presence != Presence::Defaulted)
                        throw FormError::invalid_length(j, form.count_text());
                break;
            }
            form.fields[i].read(c, record);
        }
        c.leave_array();
        return record;
    }
    c.fail_type(form.expecting);
}

template <typename R>
void write_fields(Writer& w, const RecordForm<R>& form, const R& record) {
    for (const auto& f : form.fields) {
        w.key(f.key);
        f.write(w, record);
    }
}

template <typename R>
void write_record(Writer& w, const RecordForm<R>& form, const R& record) {
    w.begin_object();
    write_fields(w, form, record);
    w.end_object();
}

// ---------------------------------------------------------------- choices

// The index of `name` among `names`, or refuses with "unknown variant `{name}`,
// expected {the names}".
std::size_t match_name(std::string_view name, std::span<const std::string_view> names);

// A choice of names: a string holding one of the names, or an object whose only key
// is one of the names and whose value is null (on the buffered path an empty object
// is accepted as that value too). Other values: text path "expected value"; the tree
// paths "invalid value: map, expected map with a single key" for an object without
// exactly one key, else "invalid type: ..., expected string or map". A value of the
// one key other than null: "invalid type: ..., expected unit".
std::size_t read_name_choice(Cursor& c, std::span<const std::string_view> names);

// A tag that must be a JSON string ("invalid type: ..., expected variant identifier").
// With accept_index, a buffered unsigned integer below the count of names is taken as
// the position of the name ("invalid value: integer `{n}`, expected variant index
// 0 <= i < {count}" beyond).
std::size_t read_tag_name(Cursor& c, std::span<const std::string_view> names, bool accept_index = false);

// An adjacently tagged choice: {tag_key: tag, content_key: content} in either order
// (other keys skipped; the content met first is held and read on the buffered path
// once the tag is known) or [tag, content].
struct AdjacentForm {
    std::string_view name;  // "Command": "adjacently tagged enum Command"
    std::string_view tag_key;
    std::string_view content_key;
    std::span<const std::string_view> tags;
};

// content(Cursor&, index) reads the variant's content; missing(index) gives the
// variant when the content key is left out, or none (then "missing field `args`").
template <typename T, typename Content, typename Missing>
T read_adjacent(Cursor& c, const AdjacentForm& form, Content&& content, Missing&& missing) {
    const std::string expecting = "adjacently tagged enum " + std::string(form.name);
    const Token t = c.peek();
    if (t == Token::Object) {
        c.enter_object();
        std::optional<std::size_t> tag;
        std::optional<Buffered> held;
        std::optional<T> result;
        std::string_view key;
        while (c.next_key(key)) {
            if (key == form.tag_key) {
                if (tag) throw FormError::duplicate_field(form.tag_key);
                tag = read_name_choice(c, form.tags);
                if (held) {
                    result.emplace(read_buffered(*held, [&](Cursor& bc) { return content(bc, *tag); }));
                    held.reset();
                }
            } else if (key == form.content_key) {
                if (held || result) throw FormError::duplicate_field(form.content_key);
                if (tag)
                    result.emplace(content(c, *tag));
                else
                    held = c.capture();
            } else {
                c.skip();
            }
        }
        if (!tag) throw FormError::missing_field(form.tag_key);
        if (!result) {
            std::optional<T> unit = missing(*tag);
            if (!unit) throw FormError::missing_field(form.content_key);
            result = std::move(unit);
        }
        c.leave_object();
        return std::move(*result);
    }
    if (t == Token::Array) {
        c.enter_array();
        if (!c.next_element()) throw FormError::invalid_length(0, expecting);
        const std::size_t tag = read_tag_name(c, form.tags);
        if (!c.next_element()) throw FormError::invalid_length(1, expecting);
        T result = content(c, tag);
        c.leave_array();
        return result;
    }
    c.fail_type(expecting);
}

// The content of a unit variant: null only ("invalid type: ..., expected unit variant
// {Choice}::{Variant}").
void read_unit_content(Cursor& c, std::string_view choice, std::string_view variant);

// An internally tagged choice: an object holding `tag_key` beside the variant's keys
// (held, then read as the variant's record on the buffered path), or [tag, values...].
// variant(Cursor& rest, index) reads the variant from the rest, an object or an array
// on the buffered path.
template <typename T, typename Variant>
T read_internal(Cursor& c, std::string_view name, std::string_view tag_key, std::span<const std::string_view> tags,
                bool accept_index, Variant&& variant) {
    const Token t = c.peek();
    Buffered rest;
    std::optional<std::size_t> tag;
    if (t == Token::Object) {
        rest.kind = Buffered::Kind::Object;
        c.enter_object();
        std::string_view key;
        while (c.next_key(key)) {
            if (key == tag_key) {
                if (tag) throw FormError::duplicate_field(tag_key);
                tag = read_tag_name(c, tags, accept_index);
            } else {
                std::string k(key);
                rest.members.push_back({std::move(k), c.capture()});
            }
        }
        if (!tag) throw FormError::missing_field(tag_key);
        c.leave_object();
    } else if (t == Token::Array) {
        rest.kind = Buffered::Kind::Array;
        c.enter_array();
        if (!c.next_element()) throw FormError::missing_field(tag_key);
        tag = read_tag_name(c, tags, accept_index);
        while (c.next_element()) rest.items.push_back(c.capture());
        c.leave_array();
    } else {
        c.fail_type("internally tagged enum " + std::string(name));
    }
    return read_buffered(rest, [&](Cursor& rc) { return variant(rc, *tag); });
}

// A one-key choice ({"Ok": value} or {"Err": value}): the key is read as a name of
// `names`, then value(Cursor&, index). A second key: "expected value"; a bare string
// naming a variant: "invalid type: unit variant, expected newtype variant".
template <typename T, typename Value>
T read_one_key(Cursor& c, std::span<const std::string_view> names, Value&& value);

// Implementation detail of read_one_key, for the text path.
std::size_t one_key_open(Cursor& c, std::span<const std::string_view> names);
void one_key_close(Cursor& c);

template <typename T, typename Value>
T read_one_key(Cursor& c, std::span<const std::string_view> names, Value&& value) {
    const std::size_t index = one_key_open(c, names);
    T result = value(c, index);
    one_key_close(c);
    return result;
}

}  // namespace vellumo::share
