/*
 * Appends JSON text to a string the caller owns, keeping just enough state to place separators.
 * levels_ has an entry for each open container, whose flag tells whether it is still empty;
 * after_key_ marks a member's name waiting for its value. Values pass through before_value first,
 * while key() does the same work for a member, so begin and end calls must pair up.
 */
#include "forms/writer.hpp"

#include "forms/error.hpp"

#include <charconv>
#include <cmath>

namespace vellumo::share {

void append_json_string(std::string& out, std::string_view v) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // run marks the first byte not yet copied, so plain text is appended in stretches: for a"b the
    // a goes out at the quote, then the escape, and b after the loop.
    std::size_t run = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Unsigned, or UTF-8 bytes from 0x80 up could compare as negative and be taken for control
        // characters.
        const auto c = static_cast<unsigned char>(v[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(v.substr(run, i - run));
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(v.substr(run));
    out += '"';
}

void Writer::newline(std::size_t level) {
    out_ += '\n';
    out_.append(level * static_cast<std::size_t>(indent_), ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& l = levels_.back();
    if (!l.first) out_ += ',';
    if (indent_) newline(levels_.size());
    l.first = false;
}

void Writer::begin_object() {
    before_value();
    out_ += '{';
    levels_.push_back({});
}

void Writer::end_object() {
    // Read before the pop, which discards the flag; newline then uses the parent's level, so the
    // brace lines up with the line that opened it.
    const bool empty = levels_.back().first;
    levels_.pop_back();
    if (indent_ && !empty) newline(levels_.size());
    out_ += '}';
}

void Writer::key(std::string_view name) {
    // Needs an open object, as back() of an empty vector is undefined.
    Level& l = levels_.back();
    if (!l.first) out_ += ',';
    if (indent_) newline(levels_.size());
    l.first = false;
    append_json_string(out_, name);
    out_ += indent_ ? ": " : ":";
    after_key_ = true;
}

void Writer::begin_array() {
    before_value();
    out_ += '[';
    levels_.push_back({});
}

void Writer::end_array() {
    const bool empty = levels_.back().first;
    levels_.pop_back();
    if (indent_ && !empty) newline(levels_.size());
    out_ += ']';
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool v) {
    before_value();
    out_ += v ? "true" : "false";
}

void Writer::u64(std::uint64_t v) {
    before_value();
    // The longest u64 and the lowest i64 with its sign both take 20 characters, so to_chars cannot
    // run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::i64(std::int64_t v) {
    before_value();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::f64(double v) {
    before_value();
    out_ += std::isfinite(v) ? float_text(v) : "null";
}

void Writer::string(std::string_view v) {
    before_value();
    append_json_string(out_, v);
}

void Writer::bytes(std::span<const std::uint8_t> v) {
    before_value();
    // Room for the text and its two quotes at once; the Base64 alphabet has nothing to escape.
    out_.reserve(out_.size() + base64_encoded_size(v.size()) + 2);
    out_ += '"';
    base64_append(out_, v);
    out_ += '"';
}

void Writer::free(const FreeValue& v) {
    using T = FreeValue::value_t;
    switch (v.type()) {
    case T::null:
    case T::discarded:
    case T::binary: null(); return;
    case T::boolean: boolean(v.get<bool>()); return;
    case T::number_unsigned: u64(v.get<std::uint64_t>()); return;
    case T::number_integer: i64(v.get<std::int64_t>()); return;
    case T::number_float: f64(v.get<double>()); return;
    case T::string: string(v.get_ref<const std::string&>()); return;
    case T::array:
        begin_array();
        for (const auto& item : v) free(item);
        end_array();
        return;
    case T::object:
        begin_object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            key(it.key());
            free(it.value());
        }
        end_object();
        return;
    }
}

}  // namespace vellumo::share
