// Notices: what changed in the office (What), numbered (Notice), in batches (News).
//
// What, internally tagged by "kind" (declaration order = the position a reader also
// takes in place of the name): office_changed, library_changed (no fields);
// document_changed {id, version, by}; markup_changed {id, rev}; holds_changed {id};
// checkout_changed {id, by}. "by" is a string or null (missing reads as none).
//
// Notice: one flat object, "seq" beside the What's keys:
//   {"seq":7,"kind":"document_changed","id":"d3","version":3,"by":null}
// Object form only ("struct Notice"); "seq" required once; the What is read from the
// other keys on the buffered path ("kind" required once; a position above 5 is
// refused "invalid value: integer `6`, expected variant index 0 <= i < 6").
//
// News {"high": u64, "start_over": bool, "notices": [Notice]} (object, or the array
// [high, start_over, notices], "struct News with 3 elements").
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::share {

struct What {
    enum class Kind { OfficeChanged, LibraryChanged, DocumentChanged, MarkupChanged, HoldsChanged, CheckoutChanged };
    Kind kind = Kind::OfficeChanged;
    std::string id;                 // all but office_changed and library_changed
    std::uint64_t version = 0;      // document_changed
    std::uint64_t rev = 0;          // markup_changed
    std::optional<std::string> by;  // document_changed, checkout_changed

    bool operator==(const What&) const = default;
};

struct Notice {
    std::uint64_t seq = 0;
    What what;

    bool operator==(const Notice&) const = default;
};

struct News {
    std::uint64_t high = 0;
    bool start_over = false;
    std::vector<Notice> notices;

    bool operator==(const News&) const = default;
};

template <>
struct Codec<Notice> {
    static Notice read(Cursor& c);
    static void write(Writer& w, const Notice& n);
};
template <>
struct Codec<News> {
    static News read(Cursor& c);
    static void write(Writer& w, const News& n);
};

}  // namespace vellumo::share
