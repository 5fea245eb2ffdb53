// PDF/A conversion with Ghostscript (`gs`) and its availability probe.
//
// The conversion follows Ghostscript's documented PDF/A recipe: a PDFA_def
// prologue that embeds the sRGB ICC profile shipped with Ghostscript as the
// OutputIntent's /DestOutputProfile (read under -dSAFER, granted with
// --permit-file-read), the PDF version the PDF/A part requires (1.4 for part 1,
// 1.7 for parts 2 and 3), and the output colours converted to RGB. Ghostscript
// writes conformance level B only; the accessible "a" levels need a tagged
// document it cannot make, so they are refused instead of being labelled A.
//
// Every failure is thrown as app::CommandError with the exact text below.
//
// Any thread (the command bodies run on the blocking pool).
#pragma once

#include "app/reply.hpp"
#include "tools/process.hpp"

#include <chrono>
#include <span>
#include <string>

namespace vellumo::tools {

using app::Bytes;

// The longest a Ghostscript run may take; with kGhostscriptMemory (process.hpp)
// it bounds what a hostile document (forms that fan out, a million nested
// saves) can cost.
inline constexpr std::chrono::seconds kGhostscriptTimeout{600};

// Whether a Ghostscript run that was not killed for its time-out ended for
// want of memory: ended by a signal, or its output tells of a VMerror or of
// memory it could not have.
bool ran_out_of_memory(const ProgramRun& run);

// "2 GiB", "512 MiB": a memory limit for messages.
std::string memory_text(std::uint64_t bytes);

struct PdfaResult {
    Bytes data;
    std::uint64_t original_size = 0;
    std::uint64_t converted_size = 0;
    std::string conformance;  // "PDF/A-" + the level in upper case, e.g. "PDF/A-2B"
};

// The record written to the page: {data, original_size, converted_size, conformance},
// `data` as a byte array (made with BinaryParts).
app::Reply pdfa_reply(PdfaResult r);

// The prologue for `icc_profile` (escaped as a PostScript string).
std::string pdfa_definition(const std::string& icc_profile);

// The sRGB profile that Ghostscript ships; empty when none is found.
std::string srgb_profile();

// The Ghostscript arguments of a conversion, in order.
std::vector<std::string> pdfa_arguments(int part, const std::string& icc_profile, const std::string& output,
                                        const std::string& definition, const std::string& input);

// Converts `document` to PDF/A of `level` ("1b", "2b", "3b"; the digit is the
// part). `original_size` is reported as given. Ghostscript runs within
// `timeout` and `memory_limit`; a cancel of the thread's work (WorkScope)
// ends it and throws platform::Cancelled.
// Failures:
//   "Invalid PDF/A conformance level: {level}. Use: 1b, 2b, 3b, 1a, 2a, or 3a"   (not one of the six)
//   "PDF/A level {level} needs a tagged, accessible document, which Ghostscript cannot make. Use: 1b, 2b, or 3b"
//   "Failed to write temp file: {system text}"
//   "PDF/A conversion failed: the document could not be read: {qpdf_page_count's text}"
//   "Failed to run Ghostscript: {system text}"
//   "PDF/A conversion failed: the sRGB colour profile of Ghostscript is missing"
//   "PDF/A conversion failed: Ghostscript ran out of memory (limit {memory_text})"
//   "PDF/A conversion failed: {standard error} {standard output}"  (exit status not 0, or an error
//                                                                   Ghostscript reported; each trimmed)
//   "PDF/A conversion failed: Ghostscript produced an empty document"
//   "PDF/A conversion failed: Ghostscript did not finish within {n} seconds"
//   "Failed to read converted file: {system text}"
//   "PDF/A conversion failed: the converted document could not be read: {qpdf_page_count's text}"
//   "PDF/A conversion failed: the converted document has {n} pages instead of {m}"
// The document is read by qpdf first (what it cannot read is refused as every
// other command refuses it); the copy is answered only with the source's page
// count and no error reported by Ghostscript.
PdfaResult ghostscript_to_pdfa(const std::string& gs, const std::string& level, std::span<const std::uint8_t> document,
                               std::uint64_t original_size, std::chrono::milliseconds timeout = kGhostscriptTimeout,
                               std::uint64_t memory_limit = kGhostscriptMemory);

bool probe_ghostscript();

}  // namespace vellumo::tools
