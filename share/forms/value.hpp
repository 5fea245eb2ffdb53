// Value trees of the sharing forms.
//
// Buffered: a JSON value that a reader has read whole and reads again later (the
// content of a tagged choice that came before its tag, an internally tagged choice,
// an IPC argument). It keeps an object's members in the order they came, duplicates
// included, so that reading it later gives the same refusals as reading the text.
//
// FreeValue: a free JSON value of a record ("value", "items", "markup", a Said's
// parameters). Objects hold their keys in ascending byte order, a key given twice
// keeps its last value, and numbers keep their kind: non-negative integer (u64),
// negative integer (i64) or else a 64-bit float. It is nlohmann::json; nothing else
// of the sharing library exposes nlohmann's types.
//
// A Buffered value captured from JSON text may refer to that text: a string without
// escapes is held as a view into it (a held Base64 document is not copied). Such a
// value must not outlive the text; the readers keep it only while they read.
//
// Any thread; values are plain data.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::share {

using FreeValue = nlohmann::json;

// The deepest nesting of arrays and objects that any reader accepts.
inline constexpr std::size_t kMaxDepth = 127;

struct BufferedMember;

struct Buffered {
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    std::string text;             // the string, unless borrowed
    std::string_view borrowed;    // the string, when held as a view into the text read
    bool is_borrowed = false;
    std::vector<Buffered> items;
    std::vector<BufferedMember> members;  // in the order met, duplicates kept

    std::string_view str() const { return is_borrowed ? borrowed : std::string_view(text); }
};

struct BufferedMember {
    std::string first;  // the key
    Buffered second;    // its value
};

// A buffered value as a free value (objects sorted, the last of a duplicate kept).
FreeValue to_free(const Buffered& value);

// An IPC argument as the argument path sees it: each object's keys in ascending byte
// order, each once (the argument holds each key once already; the last one counts).
// Nesting deeper than kMaxDepth is refused with "recursion limit exceeded".
Buffered from_argument(const nlohmann::ordered_json& value);

}  // namespace vellumo::share
