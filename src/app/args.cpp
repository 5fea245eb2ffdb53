/*
 * Turns an IPC request's payload into typed argument values, and document arguments into bytes.
 * The readers go through lookup, which runs parse on first use and returns a pointer into the
 * parsed object. Values that refer to the binary parts are resolved by text_of and bytes_of
 * against binary_, a span into the body that parse set up. Byte arrays leave as SharedBytes that
 * hold a share of their memory, so they may outlive the reader. Once release_payload has run,
 * every later read fails.
 */
#include "app/args.hpp"

#include "app/json.hpp"

#include <cstring>
#include "app/document_shelf.hpp"
#include "platform/base64.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"
#include <limits>

namespace vellumo::app {

namespace {

// The replace handler puts a substitute character where the text is not valid UTF-8; the default
// handler would throw here, and the argument error being built would be lost.
std::string quote_json_string(const std::string& s) {
    // The found value is quoted the way JSON writes it, so control characters
    // and quotes stay visible and cannot break the sentence.
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Args::Args(std::string command, Payload payload, CallContext* context)
    : command_(std::move(command)), payload_(std::move(payload)), context_(context) {}

// A missing context is an error of the program, not of the request, so it throws logic_error
// rather than ArgError.
CallContext& Args::context() const {
    if (!context_) throw std::logic_error("command " + command_ + " needs the application context");
    return *context_;
}

void Args::fail(std::string_view key, std::string_view description) const {
    throw ArgError(vellumo::format("invalid args `{}` for command `{}`: {}", key, command_, description));
}

// The library parses non-negative integers as unsigned and negative ones as signed, so both kinds
// need a case to print `5` and `-5` alike.
std::string Args::describe_found(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return vellumo::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer: return vellumo::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return vellumo::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return vellumo::format("floating point `{}`", v.dump());
    case Json::value_t::string: return "string " + quote_json_string(v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "a value";
    }
}

void Args::mismatch(std::string_view key, const Json& found, std::string_view expected) const {
    fail(key, vellumo::format("invalid type: {}, expected {}", describe_found(found), expected));
}

void Args::parse() {
    if (parsed_) return;
    // Set before the work, so a parse that throws is not tried again: object_ stays null, and a
    // later read fails in lookup with "invalid type: null, expected a map".
    parsed_ = true;
    std::string_view json_text;
    switch (payload_.kind) {
    // object_ stays null here; lookup tests for Raw before it looks at object_, so the reply names
    // the real cause.
    case Payload::Kind::Raw: return;
    case Payload::Kind::Json: json_text = payload_.text(); break;
    case Payload::Kind::JsonWithBinary: {
        // The body is shared with the byte arrays read from it, which may
        // outlive these arguments (a command's body runs on the pool).
        if (!payload_.owner) {
            // The string moves to the heap first and the view is taken from it there, so the view
            // stays valid for as long as anyone shares the owner.
            auto body = std::make_shared<const std::string>(std::move(payload_.body));
            payload_.view = *body;
            payload_.owner = std::move(body);
        }
        const std::string_view b = payload_.view;
        if (b.size() < 4) throw ArgError(vellumo::format("invalid args for command `{}`: truncated request", command_));
        const auto* p = reinterpret_cast<const unsigned char*>(b.data());
        // Big-endian length: the bytes 00 00 01 02 give 258. Each byte is widened before its
        // shift, so a high first byte cannot overflow an int.
        const std::size_t n = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        // Subtracting is sound because the size is at least 4 by now. With a body of 20 bytes and
        // n = 10, the JSON takes bytes 4 to 13 and binary_ the 6 bytes from 14 on.
        if (n > b.size() - 4)
            throw ArgError(vellumo::format("invalid args for command `{}`: truncated request", command_));
        json_text = b.substr(4, n);
        binary_ = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.data()) + 4 + n,
                                                b.size() - 4 - n);
        break;
    }
    }
    // No text at all counts as an object without keys: optional arguments are absent and required
    // ones are reported as missing.
    if (json_text.empty()) {
        object_ = Json::object();
        return;
    }
    try {
        object_ = parse_json(json_text);
    } catch (const JsonError& e) {
        throw ArgError(vellumo::format("invalid args for command `{}`: {}", command_, e.what()));
    }
}

// Never returns null when `required` is true, so callers dereference the result directly. A
// required key whose value is null is returned as found, and the caller's type check then reports
// `null`. The pointer is into object_ and ends with release_payload.
const Json* Args::lookup(std::string_view key, bool required) {
    parse();
    if (payload_.kind == Payload::Kind::Raw)
        fail(key, vellumo::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                              command_, key));
    if (!object_.is_object()) fail(key, vellumo::format("invalid type: {}, expected a map", describe_found(object_)));
    auto it = object_.find(key);
    if (it == object_.end() || (!required && it->is_null())) {
        if (required) fail(key, vellumo::format("command {} missing required key {}", command_, key));
        return nullptr;
    }
    return &*it;
}

// An object of any other shape yields none and is left to the caller's own type check; only a
// well-formed reference that points outside the binary parts fails here.
std::optional<std::string> Args::text_of(std::string_view key, const Json& v) {
    if (!v.is_object() || v.size() != 1) return std::nullopt;
    auto ref = v.find("$text");
    if (ref == v.end() || !ref->is_array() || ref->size() != 2 || !(*ref)[0].is_number_unsigned() ||
        !(*ref)[1].is_number_unsigned())
        return std::nullopt;
    const auto off = (*ref)[0].get<std::uint64_t>();
    const auto len = (*ref)[1].get<std::uint64_t>();
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. With 100 binary bytes, [90,10] passes and [90,20] fails because 20 > 10.
    if (off > binary_.size() || len > binary_.size() - off)
        fail(key, "invalid value: a text part outside the request, expected a string");
    return std::string(reinterpret_cast<const char*>(binary_.data()) + off, len);
}

std::string Args::text(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (auto t = text_of(key, v)) return std::move(*t);
    if (!v.is_string()) mismatch(key, v, "a string");
    return v.get<std::string>();
}

std::optional<std::string> Args::optional_text(std::string_view key) {
    const Json* v = lookup(key, false);
    if (!v) return std::nullopt;
    if (auto t = text_of(key, *v)) return t;
    if (!v->is_string()) mismatch(key, *v, "a string");
    return v->get<std::string>();
}

std::uint64_t Args::whole(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    // is_number_integer also holds for unsigned numbers, but those have returned above, so this
    // line sees only negative ones. A value of 3.0 is a float and goes on to the mismatch.
    if (v.is_number_integer()) fail(key, vellumo::format("invalid value: integer `{}`, expected a whole number", v.get<std::int64_t>()));
    mismatch(key, v, "a whole number");
}

std::optional<std::uint64_t> Args::optional_whole(std::string_view key) {
    if (!lookup(key, false)) return std::nullopt;
    return whole(key);
}

std::int64_t Args::signed_whole(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // A positive number arrives as unsigned even though a signed one is wanted: 7 is
        // converted, while 9223372036854775808, one above the largest int64, is refused.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        fail(key, vellumo::format("invalid value: integer `{}`, expected a signed whole number", u));
    }
    mismatch(key, v, "a signed whole number");
}

bool Args::boolean(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (!v.is_boolean()) mismatch(key, v, "a boolean");
    return v.get<bool>();
}

std::optional<bool> Args::optional_boolean(std::string_view key) {
    if (!lookup(key, false)) return std::nullopt;
    return boolean(key);
}

std::vector<std::string> Args::text_list(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (!v.is_array()) mismatch(key, v, "a sequence");
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        // The error names the list's key but describes the element. `$text` references are not
        // resolved inside a list.
        if (!e.is_string()) mismatch(key, e, "a string");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<std::uint64_t> Args::whole_list(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (!v.is_array()) mismatch(key, v, "a sequence");
    std::vector<std::uint64_t> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_number_unsigned()) mismatch(key, e, "a whole number");
        out.push_back(e.get<std::uint64_t>());
    }
    return out;
}

// The span points into the vector's final place on the heap, and is taken before `owned` is moved
// away.
SharedBytes::SharedBytes(Bytes bytes) {
    auto owned = std::make_shared<const Bytes>(std::move(bytes));
    bytes_ = *owned;
    owner_ = std::move(owned);
}

// Resolves the three forms of a byte array. The first two share existing memory; only a JSON array
// of numbers builds a new buffer.
SharedBytes Args::bytes_of(std::string_view key, const Json& v) {
    if (v.is_object() && v.size() == 1 && v.contains("$ref")) {
        const Json& name = v["$ref"];
        if (!name.is_string()) mismatch(key, name, "a document reference");
        auto held = find_shelved_document(name.get<std::string>());
        // Thrown as CommandError with the name attached, since the argument itself is well formed
        // and only the document is gone.
        if (!held)
            throw CommandError("The document reference is no longer held", Json{{"$documentGone", name}});
        return SharedBytes(held->buffer, held->bytes());
    }
    if (v.is_object()) {
        auto ref = v.find("$bytes");
        if (v.size() == 1 && ref != v.end() && ref->is_array() && ref->size() == 2 && (*ref)[0].is_number_unsigned() &&
            (*ref)[1].is_number_unsigned()) {
            const auto off = (*ref)[0].get<std::uint64_t>();
            const auto len = (*ref)[1].get<std::uint64_t>();
            if (off > binary_.size() || len > binary_.size() - off)
                fail(key, "invalid value: a binary part outside the request, expected a byte array");
            // Shares the request's body, which parse gave an owner, so the bytes remain after
            // release_payload.
            return SharedBytes(payload_.owner, binary_.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(len)));
        }
        mismatch(key, v, "a sequence");
    }
    if (!v.is_array()) mismatch(key, v, "a sequence");
    Bytes out;
    out.reserve(v.size());
    for (const auto& e : v) {
        // The range test runs only on unsigned numbers. 256 and -1 are reported as an invalid
        // value, 1.5 or a string as an invalid type.
        if (!e.is_number_unsigned() || e.get<std::uint64_t>() > 255) {
            if (e.is_number_integer())
                fail(key, vellumo::format("invalid value: integer `{}`, expected u8", e.dump()));
            mismatch(key, e, "u8");
        }
        out.push_back(static_cast<std::uint8_t>(e.get<std::uint64_t>()));
    }
    return SharedBytes(std::move(out));
}

Bytes Args::byte_array(std::string_view key) { return bytes_of(key, *lookup(key, true)).copy(); }

SharedBytes Args::shared_byte_array(std::string_view key) { return bytes_of(key, *lookup(key, true)); }

std::vector<Bytes> Args::byte_array_list(std::string_view key) {
    const Json& v = *lookup(key, true);
    if (!v.is_array()) mismatch(key, v, "a sequence");
    std::vector<Bytes> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(bytes_of(key, e).copy());
    return out;
}

DocumentData Args::document(std::string_view key) {
    const Json& v = *lookup(key, true);
    // Tried first because a `$text` reference is an object, which the checks below would refuse.
    if (auto t = text_of(key, v)) return DocumentData(std::move(*t));
    if (v.is_string()) return DocumentData(v.get<std::string>());
    if (v.is_array() || (v.is_object() && (v.contains("$bytes") || v.contains("$ref"))))
        return DocumentData(bytes_of(key, v));
    mismatch(key, v, "a string");
}

// Byte arrays are copied, as others may share their memory, and `trim_space` has no effect on
// them.
Bytes DocumentData::take(bool trim_space) && {
    if (auto* bytes = std::get_if<SharedBytes>(&value_)) return bytes->copy();
    return decode(trim_space);
}

SharedBytes DocumentData::view(bool trim_space) && {
    if (auto* bytes = std::get_if<SharedBytes>(&value_)) return std::move(*bytes);
    return SharedBytes(decode(trim_space));
}

Bytes DocumentData::decode(bool trim_space) {
    std::string_view text = std::get<std::string>(value_);
    if (trim_space) text = platform::trim_space(text);
    try {
        Bytes out = platform::base64_decode(text);
        // `text` points into this string, so it is emptied only after decoding. The swap gives the
        // memory back, which clear() need not do; Base64 text can therefore be read only once.
        std::string().swap(std::get<std::string>(value_));
        return out;
    } catch (const platform::Base64Error& e) {
        throw CommandError(vellumo::format("Failed to decode data: {}", e.what()));
    }
}

// The view points into the payload and must not be used after release_payload.
std::optional<std::string_view> Args::unread_json_text() const {
    if (parsed_ || payload_.kind != Payload::Kind::Json) return std::nullopt;
    return payload_.text();
}

void Args::release_payload() {
    // Marking it parsed with a null object makes later reads fail. Otherwise parse would take the
    // emptied payload for an object without keys, and optional arguments would silently seem
    // absent.
    parsed_ = true;
    object_ = Json();
    binary_ = {};
    payload_ = Payload{payload_.kind, {}};
}

Json Args::value(std::string_view key) {
    const Json& v = *lookup(key, true);
    // Only a reference that is the whole value is resolved; one nested inside a record is returned
    // as it stands.
    if (auto t = text_of(key, v)) return Json(std::move(*t));
    return v;
}

std::optional<Json> Args::optional_value(std::string_view key) {
    const Json* v = lookup(key, false);
    if (!v) return std::nullopt;
    if (auto t = text_of(key, *v)) return Json(std::move(*t));
    return *v;
}

}  // namespace vellumo::app
