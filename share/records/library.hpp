// The office library's bookkeeping in the library folder's ".vellumo-share" folder:
// "index.json" (the Index) and one history file per document in "history" (a list
// of HistoryEntry rows, oldest first). HistoryEntry itself is protocol/rows.hpp's:
// the same record is the row of the "history" reply.
//
// Index {"next": u64, "docs": {id: Entry}}: both keys may be missing (0, {}); the
//   array form may stop early without refusal; "docs" is a JSON object only ("a
//   map"), an id given twice keeping its later Entry. Expectation "struct Index".
// Entry {"path", "version": u64, "updated_by": string|null, "updated_at":
//   string|null, "size": u64, "mtime_ms": i64}: the two texts-or-null may be left
//   out; an array that stops before "mtime_ms" is refused for the first required
//   value it lacks ("invalid length 4, expected struct Entry with 6 elements").
//
// Both files are written with two spaces of indentation, every key, documents in
// byte order of their ids (d10 before d2), no line break at the end.
//
// Any thread; plain values.
#pragma once

#include "protocol/rows.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

struct Entry {
    std::string path;  // relative to the library folder, "/" between folder names
    std::uint64_t version = 0;
    std::optional<std::string> updated_by;
    std::optional<std::string> updated_at;
    std::uint64_t size = 0;
    std::int64_t mtime_ms = 0;

    bool operator==(const Entry&) const = default;
};

struct Index {
    std::uint64_t next = 0;  // the number of the most recently issued id ("d" + next)
    std::map<std::string, Entry> docs;

    bool operator==(const Index&) const = default;
};

template <>
struct Codec<Entry> {
    static Entry read(Cursor& c);
    static void write(Writer& w, const Entry& e);
};
template <>
struct Codec<Index> {
    static Index read(Cursor& c);
    static void write(Writer& w, const Index& i);
};

// "index.json"'s text to an Index, and back (indented). Reading throws FormError.
Index deserialize_index(std::string_view text);
std::string serialize_index(const Index& index);

// A history file's text (one JSON array: "invalid type: ..., expected a sequence"
// otherwise) to its rows, and back (indented).
std::vector<HistoryEntry> deserialize_history(std::string_view text);
std::string serialize_history(const std::vector<HistoryEntry>& rows);

}  // namespace vellumo::share
