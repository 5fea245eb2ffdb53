// The document optimiser: the body of compress_pdf.
//
// compress_document runs, on one document in memory, in this order: measuring
// before; flattening comments; flattening forms (appearances regenerated first
// where the form asks for them), dropping the form; the Ghostscript stage
// (unless lossless without greyscale or merge_layers), with the annotations and
// the form taken off before it and carried back after it; the removal passes;
// merging duplicates; writing; the qpdf stage (always); loading the result and
// measuring after. Each step that changed something appends its log entry.
//
// Runs on one blocking-pool thread; shares nothing with other calls.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"
#include "tools/process.hpp"

#include <chrono>
#include <string>

namespace vellumo::compress {

using pdf::Bytes;

struct CompressOutcome {
    Bytes data;
    CompressReport report;
};

struct ToolPaths {
    std::string ghostscript;
    std::string qpdf;
    std::chrono::milliseconds ghostscript_timeout{std::chrono::minutes(10)};
    std::chrono::milliseconds qpdf_timeout{std::chrono::minutes(10)};
    std::uint64_t ghostscript_memory = tools::kGhostscriptMemory;
};

// Throws app::CommandError with one of:
//   "Could not read the PDF: {library's text}"
//   "Could not write the PDF: {library's text}"
//   the Ghostscript stage's texts (stages.hpp)
//   "Could not read Ghostscript's output: {library's text}"
//   the qpdf fallback's texts (stages.hpp)
//   "Could not read the result: {library's text}"
//   "Could not keep the document's encryption"
//   "Compression failed: the compressed document has {n} pages instead of {m}"   (read back from
//                                          its own bytes, the copy must give the input's pages)
// A result larger than the input is answered as it is. An encrypted document
// (one that opens with the empty password) is answered encrypted as it was:
// the same security handler, permissions and passwords.
//
// When the Ghostscript stage changed the page count (or left no catalog for
// the form), what could not be carried back is counted in report.lost and
// logged as "annotations_lost" with the number of annotations lost, so the
// interface can warn before the result replaces the document.
CompressOutcome compress_document(Bytes document, const CompressionOptions& options, const ToolPaths& tools);

// Looks up Ghostscript and qpdf, runs compress_document and notes the step
// "compress": "{original} → {compressed} bytes, {n} steps".
CompressOutcome optimise_document(Bytes document, const CompressionOptions& options);

// "{original} → {compressed} bytes, {log entries} steps".
std::string diagnostics_detail(const CompressReport& r);

}  // namespace vellumo::compress
