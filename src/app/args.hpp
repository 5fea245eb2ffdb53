// Reading a command's arguments from an IPC request.
//
// A request's arguments are one JSON object with camelCase keys. The reader reads
// them one key at a time, in the order the command lists them; the first key that
// is missing or of the wrong type throws ArgError, whose text is the reply:
//
//   "invalid args `{key}` for command `{command}`: {description}"
//
// where the description is
//   - "command {command} missing required key {key}" for a missing required key;
//   - "invalid type: {found}, expected {expected}" for a value of the wrong type,
//     found being e.g. `string "abc"`, `integer \`5\``, `boolean \`true\``, `null`,
//     `sequence` or `map`;
//   - "command {command} expected a value for key {key} but the IPC call used a
//     bytes payload" when the request carried raw bytes instead of an object.
//
// An optional argument whose key is missing or null is absent. Keys that the
// command does not read are ignored.
//
// Byte arrays may arrive as a JSON array of numbers 0..255, as a reference
// {"$bytes":[offset,length]} into the binary parts that travel beside the JSON
// (the page's IPC client sends Uint8Array values that way), or as {"$ref":name},
// a document the back end sent a moment ago (document_shelf.hpp). Long texts (a
// document as Base64) may likewise arrive as {"$text":[offset,length]}, their
// UTF-8 bytes in the binary parts, so they are not scanned as JSON.
//
// Parsing is lazy: nothing is parsed until the first key is read, so a command run
// as a task parses its (possibly large) arguments on the task's thread.
#pragma once

#include "app/reply.hpp"

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vellumo::app {

class CallContext;

class ArgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes that stay valid while this is held: a stretch of memory that `owner`
// keeps (a request's body, a shelved document, or bytes decoded for this alone),
// so that a command reads a large document where it lies instead of copying it.
class SharedBytes {
public:
    SharedBytes() = default;
    SharedBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
        : owner_(std::move(owner)), bytes_(bytes) {}
    explicit SharedBytes(Bytes bytes);

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    operator std::span<const std::uint8_t>() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    Bytes copy() const { return Bytes(bytes_.begin(), bytes_.end()); }

private:
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bytes_;
};

// The body of an IPC request as the transport received it.
struct Payload {
    enum class Kind {
        Json,        // body: the JSON text of the argument object
        JsonWithBinary,  // body: u32 big-endian length N, N bytes of JSON, then the binary parts
        Raw,         // body: raw bytes ("bytes payload")
    };
    Kind kind = Kind::Json;
    std::string body;
    // When set, the body is `view`, memory that `owner` keeps (a mapped file,
    // say), and `body` is unused.
    std::shared_ptr<const void> owner;
    std::string_view view;

    std::string_view text() const { return owner ? view : std::string_view(body); }

    static Payload json(std::string text) { return Payload{Kind::Json, std::move(text)}; }
    static Payload raw(std::string bytes) { return Payload{Kind::Raw, std::move(bytes)}; }
};

// A document argument as it arrived: Base64 text or a byte array. Commands that
// take a document accept both, decided by the value's type; a reply that carries
// a document back uses the form the request used (`sent_as_bytes`).
class DocumentData {
public:
    DocumentData() = default;
    explicit DocumentData(SharedBytes bytes) : value_(std::move(bytes)) {}
    explicit DocumentData(Bytes bytes) : value_(SharedBytes(std::move(bytes))) {}
    explicit DocumentData(std::string base64) : value_(std::move(base64)) {}

    bool sent_as_bytes() const { return std::holds_alternative<SharedBytes>(value_); }
    // The bytes where they lie: a byte array as it arrived (no copy); Base64
    // text decoded (after removing white space at both ends when `trim_space`).
    // A fault of the text throws CommandError "Failed to decode data: {}" with
    // the decoder's description.
    SharedBytes view(bool trim_space = false) &&;
    // The same, as bytes of the caller's own.
    Bytes take(bool trim_space = false) &&;

private:
    Bytes decode(bool trim_space);

    std::variant<SharedBytes, std::string> value_;
};

class Args {
public:
    Args(std::string command, Payload payload, CallContext* context = nullptr);

    const std::string& command() const { return command_; }
    // What the shell supplies: the application, its managed states, the calling window.
    CallContext& context() const;

    std::string text(std::string_view key);
    std::optional<std::string> optional_text(std::string_view key);
    std::uint64_t whole(std::string_view key);
    std::optional<std::uint64_t> optional_whole(std::string_view key);
    std::int64_t signed_whole(std::string_view key);
    bool boolean(std::string_view key);
    std::optional<bool> optional_boolean(std::string_view key);
    std::vector<std::string> text_list(std::string_view key);
    std::vector<std::uint64_t> whole_list(std::string_view key);
    Bytes byte_array(std::string_view key);
    // The same where the bytes lie (the request's body or the shelf), for a
    // command that only reads them.
    SharedBytes shared_byte_array(std::string_view key);
    std::vector<Bytes> byte_array_list(std::string_view key);
    // A document as Base64 text or as a byte array (a JSON array of numbers or a
    // binary part); any other value is a type mismatch "expected a string".
    // Nothing is decoded here: DocumentData::take decodes, so a command keeps
    // its own order of checks.
    DocumentData document(std::string_view key);
    // A record or any other JSON value: converted with nlohmann's from_json for T.
    // A conversion failure is reported as a type mismatch of the key.
    Json value(std::string_view key);
    std::optional<Json> optional_value(std::string_view key);
    template <typename T>
    T record(std::string_view key) {
        Json v = value(key);
        try {
            return v.get<T>();
        } catch (const std::exception& e) {
            fail(key, e.what());
        }
    }

    // The JSON text of a Json payload not read yet, for a command that reads a
    // large argument with a reader of its own (without a JSON tree of the
    // document); none for the other kinds of payload or once the arguments have
    // been read.
    std::optional<std::string_view> unread_json_text() const;
    // Lets the payload's memory go once such a reader has read all it needs; the
    // arguments cannot be read afterwards.
    void release_payload();

    // Helpers shared with readers of nested records.
    [[noreturn]] void fail(std::string_view key, std::string_view description) const;
    static std::string describe_found(const Json& v);

private:
    const Json* lookup(std::string_view key, bool required);
    void parse();
    [[noreturn]] void mismatch(std::string_view key, const Json& found, std::string_view expected) const;
    SharedBytes bytes_of(std::string_view key, const Json& v);
    // The text a {"$text":[offset,length]} reference stands for; none for any other value.
    std::optional<std::string> text_of(std::string_view key, const Json& v);

    std::string command_;
    Payload payload_;
    CallContext* context_;
    bool parsed_ = false;
    Json object_;
    std::span<const std::uint8_t> binary_;
};

}  // namespace vellumo::app
