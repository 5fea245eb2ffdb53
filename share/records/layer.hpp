// The markup file of one shared document: a Layer with its Stored items, kept in
// the library's ".vellumo-share/markup" folder as "{document id}.json".
//
// Layer {"seeded": bool, "rev": u64, "items": {id: Stored}, "deleted": {id: u64}}:
//   every key may be missing (false, 0, {}, {}); the array form takes none to all
//   four values; "items" and "deleted" are JSON objects only ("a map") in which a
//   name given twice keeps its later value. Expectation "struct Layer".
// Stored {"version": u64, "rev": u64, "value": any, "updated_by": string|null}:
//   "updated_by" may be missing in both forms ("struct Stored with 4 elements").
//
// Written compactly, every key, items and tombstones in byte order of their ids,
// free values with their object keys sorted.
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vellumo::share {

struct Stored {
    std::uint64_t version = 0;
    std::uint64_t rev = 0;
    FreeValue value;
    std::optional<std::string> updated_by;

    bool operator==(const Stored&) const = default;
};

struct Layer {
    bool seeded = false;
    std::uint64_t rev = 0;
    std::map<std::string, Stored> items;           // byte order of the ids
    std::map<std::string, std::uint64_t> deleted;  // tombstones: id to the revision of removal

    bool operator==(const Layer&) const = default;
};

template <>
struct Codec<Stored> {
    static Stored read(Cursor& c);
    static void write(Writer& w, const Stored& s);
};
template <>
struct Codec<Layer> {
    static Layer read(Cursor& c);
    static void write(Writer& w, const Layer& l);
};

// The file's text to a Layer; throws FormError (with its place).
Layer deserialize_layer(std::string_view text);
// The file's compact text.
std::string serialize_layer(const Layer& layer);

}  // namespace vellumo::share
