// The records that responses carry: document rows, history entries and markup.
//
// DocumentRow {"id", "name", "folder", "size": u64, "modified": string|null,
//   "version": u64, "updated_by": string|null, "checked_out_by": string|null}
// HistoryEntry {"version": u64, "saved_by": string|null, "saved_at": string|null,
//   "size": u64, "kind", "restored_from": u64|null, "current": bool, "available": bool}:
//   only "version" is required; in both forms the others may be left out (absent,
//   0, "", false), so a one-element array reads; null is refused for "size", "kind",
//   "current" and "available".
// MarkItem {"id", "version": u64, "value": any JSON, "updated_by": string|null}
// MarkupState {"rev": u64, "seeded", "full", "items": [MarkItem], "deleted": [string],
//   "holds": [Hold], "checked_out_by": string|null, "checked_out_session": string|null}
//
// Written compactly with every key, absent values as null. Read as an object (an
// optional key may be missing) or as an array in key order, in which an optional key
// must be given (as null) except the two check-out keys of MarkupState, which an array
// may leave off. Expectations "struct DocumentRow with 8 elements", "struct
// HistoryEntry with 8 elements", "struct MarkItem with 4 elements", "struct
// MarkupState with 8 elements".
//
// Any thread; plain values.
#pragma once

#include "protocol/actor.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::share {

struct DocumentRow {
    std::string id;
    std::string name;
    std::string folder;
    std::uint64_t size = 0;
    std::optional<std::string> modified;
    std::uint64_t version = 0;
    std::optional<std::string> updated_by;
    std::optional<std::string> checked_out_by;

    bool operator==(const DocumentRow&) const = default;
};

struct HistoryEntry {
    std::uint64_t version = 0;
    std::optional<std::string> saved_by;
    std::optional<std::string> saved_at;
    std::uint64_t size = 0;
    std::string kind;
    std::optional<std::uint64_t> restored_from;
    bool current = false;
    bool available = false;

    bool operator==(const HistoryEntry&) const = default;
};

struct MarkItem {
    std::string id;
    std::uint64_t version = 0;
    FreeValue value;
    std::optional<std::string> updated_by;

    bool operator==(const MarkItem&) const = default;
};

struct MarkupState {
    std::uint64_t rev = 0;
    bool seeded = false;
    bool full = false;
    std::vector<MarkItem> items;
    std::vector<std::string> deleted;
    std::vector<Hold> holds;
    std::optional<std::string> checked_out_by;
    std::optional<std::string> checked_out_session;

    bool operator==(const MarkupState&) const = default;
};

template <>
struct Codec<DocumentRow> {
    static DocumentRow read(Cursor& c);
    static void write(Writer& w, const DocumentRow& r);
};
template <>
struct Codec<HistoryEntry> {
    static HistoryEntry read(Cursor& c);
    static void write(Writer& w, const HistoryEntry& e);
};
template <>
struct Codec<MarkItem> {
    static MarkItem read(Cursor& c);
    static void write(Writer& w, const MarkItem& m);
};
template <>
struct Codec<MarkupState> {
    static MarkupState read(Cursor& c);
    static void write(Writer& w, const MarkupState& m);
};

}  // namespace vellumo::share
