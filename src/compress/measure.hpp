// Measuring a document for the optimiser's report: bytes by kind
// (measure_sizes), feature counts (count_document_features) and the two bounded
// counters they use. They only read and never fail: what cannot be found adds
// nothing. Any thread; one document per thread.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"

#include <cstdint>

namespace vellumo::compress {

using pdf::Document;
using pdf::Object;

// Every stream is counted at most once by its stored (encoded) length, tested
// in this order: Subtype Image → images; named by a FontDescriptor's
// FontFile/FontFile2/FontFile3 → fonts; a page's Contents or Subtype Form →
// content; Type Metadata → metadata; Type EmbeddedFile → attachments. `total`
// is `file_size`; `structure` is the rest, never below 0.
SizeBreakdown measure_sizes(const Document& doc, std::uint64_t file_size);

DocumentFeatures count_document_features(const Document& doc);

// The items of an outline at every level below `dict`: the First/Next chains,
// each item once per chain, nothing deeper than 64 levels.
std::uint32_t count_outline_items(const Object& dict, int depth = 0);
// The pairs of a name tree's Names arrays (n / 2 each), nothing deeper than 32
// levels below the root; a node reached twice counts once.
std::uint32_t count_name_tree(const Object& node, int depth = 0);

}  // namespace vellumo::compress
