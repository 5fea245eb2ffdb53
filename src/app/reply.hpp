// What a command answers, and how a body reports failure.
//
// Any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumo::app {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// One reply to one request.
//  - Json: a success value written as JSON (null, boolean, number, text, list, record).
//  - Binary: the bytes themselves; the page receives an ArrayBuffer.
//  - ByteArray: a result that the command table calls a byte array. It travels as
//    binary and reaches the page as a Uint8Array (the same bytes as the JSON array
//    of numbers it stands for, without four characters of JSON per byte).
//  - Error: one error value: a JSON string holding an English sentence, or a record.
//
// A Json reply may carry byte arrays nested in it (a record whose `data` is a
// byte array, say): each is a reference {"$bytes":[offset,length]} into `bytes`,
// made with BinaryParts, and reaches the page as a Uint8Array in its place.
struct Reply {
    enum class Kind { Json, Binary, ByteArray, Error };

    Kind kind = Kind::Json;
    Json value;   // Json and Error
    Bytes bytes;  // Binary and ByteArray; a Json reply's byte arrays
    // Json: made with its byte arrays, and sent so even when all of them are
    // empty (a zero-byte file read): each reference still becomes a Uint8Array.
    bool with_parts = false;
    // Json: the value already written as JSON text by the command (a large
    // answer written once, with no JSON tree of it); `value` is unused then.
    std::optional<std::string> text;

    static Reply json(Json v) { return Reply{Kind::Json, std::move(v), {}}; }
    static Reply null() { return json(nullptr); }
    static Reply json_text(std::string text) {
        Reply r{Kind::Json, nullptr, {}};
        r.text = std::move(text);
        return r;
    }
    static Reply json_with_bytes(Json v, Bytes parts) {
        return Reply{Kind::Json, std::move(v), std::move(parts), true};
    }
    static Reply binary(Bytes b) { return Reply{Kind::Binary, nullptr, std::move(b)}; }
    static Reply byte_array(Bytes b) { return Reply{Kind::ByteArray, nullptr, std::move(b)}; }
    static Reply error(std::string text) { return Reply{Kind::Error, Json(std::move(text)), {}}; }
    static Reply error_value(Json v) { return Reply{Kind::Error, std::move(v), {}}; }

    bool is_error() const { return kind == Kind::Error; }
};

// Collects the byte arrays of a Json reply.
class BinaryParts {
public:
    // Appends the bytes and answers the reference that stands for them in the JSON.
    Json add(const Bytes& b) {
        Json ref = {{"$bytes", {data_.size(), b.size()}}};
        data_.insert(data_.end(), b.begin(), b.end());
        return ref;
    }
    Bytes take() { return std::move(data_); }

private:
    Bytes data_;
};

// Thrown by a command body to answer with an error value: its text is the reply,
// unchanged. Any other exception escaping a body is a failure of the worker.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(std::string text) : std::runtime_error(std::move(text)), value_(what()) {}
    // An error whose value is a record (the sharing commands' error records).
    CommandError(std::string text, Json value) : std::runtime_error(std::move(text)), value_(std::move(value)) {}
    const Json& value() const { return value_; }

private:
    Json value_;
};

// A document the back end's reader could not read: the window says so in its
// own words (the catalogue's key); `text`, with the library's cause, is the
// English message for the log and the tests.
inline CommandError unreadable_document(const std::string& text) {
    return CommandError(text, Json{{"key", "batch.notReadable"}, {"message", text}, {"params", Json::object()}});
}

}  // namespace vellumo::app
