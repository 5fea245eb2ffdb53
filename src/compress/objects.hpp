// Object-level passes of the optimiser: merging identical streams, copying
// objects from one document into another, and pruning and writing.
//
// Every walk here keeps a visited set (or a map of what it has done) and an
// explicit work list, so loops of references end and long chains of
// references cannot exhaust the stack; nesting of direct arrays and
// dictionaries is followed at most kMaxDirectDepth levels (libqpdf's own
// parser reads no deeper). Any thread; one pair of documents per thread.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellumo::compress {

using pdf::Bytes;
using pdf::Document;
using pdf::Object;
using pdf::ObjectId;
using pdf::ObjectIdHash;

inline constexpr int kMaxDirectDepth = 512;

using IdMap = std::unordered_map<ObjectId, ObjectId, ObjectIdHash>;

// Keeps one stream of every group of identical streams (same stored bytes and
// the same dictionary but for Length; XRef, ObjStm and Metadata streams are
// never merged), the one with the lowest identifier; points every reference,
// in every object and in the trailer, at it and deletes the others. Returns
// how many were merged away.
std::uint32_t merge_duplicate_streams(Document& doc);

// Pairs the n-th source page with the n-th destination page. The lists must
// have the same length.
IdMap build_page_map(const std::vector<Object>& source_pages, const std::vector<Object>& destination_pages);

// Copies objects of `source` into `destination`. One copier serves a whole
// carry-back, so an object reached from several places is copied once.
// References to mapped pages go to the destination pages (no page is copied);
// every other referenced object gets a new number in the destination
// (generation 0), taken before its value is copied, so cycles end; a reference
// to nothing becomes a reference to a new null object. Streams keep their
// stored bytes and filters, with a direct Length.
class ObjectCopier {
public:
    ObjectCopier(const Document& source, Document& destination, IdMap page_map);
    // The destination's counterpart of `o` (a direct value or a reference).
    Object copy(const Object& o);

private:
    Object copy_direct(const Object& o, int depth);
    Object reference_to(const Object& ref);

    const Document& source_;
    Document& destination_;
    IdMap pages_;
    IdMap copied_;
    std::vector<std::pair<Object, Object>> pending_;  // (source reference, destination reference)
};

// Deletes every object that cannot be reached from the trailer's values.
// Returns how many were deleted.
std::size_t prune_unreachable(Document& doc);

// Prunes, then writes the whole document (encrypted as `encryption_of` is,
// when given: Document::save_with_encryption_of). Throws app::CommandError
// "Could not write the PDF: {library's text}".
Bytes write_document(Document& doc, const Document* encryption_of = nullptr);
// The same, written straight to the file at `path`.
void write_document_to(Document& doc, const std::string& path);

}  // namespace vellumo::compress
