// The optimiser's two external-program stages: Ghostscript's pdfwrite rewrite
// and qpdf's restructuring, with the qpdf stage's fallback.
//
// Both programs are started directly with an argument list (never through a
// shell) from the command's blocking-pool thread, with a time-out past which
// their process group is killed and a memory limit (tools/process.hpp);
// Ghostscript always runs with -dSAFER. A cancel of the thread's work
// (platform::WorkScope) kills either and throws platform::Cancelled, which
// neither stage turns into another outcome. Their
// files live in a private temporary folder (0700) of their own:
// vellumo_gs_in_{uuid}.pdf, vellumo_gs_out_{uuid}.pdf, vellumo_qpdf_in_{uuid}.pdf,
// vellumo_qpdf_out_{uuid}.pdf, removed with the folder when the stage ends.
//
// Any thread; nothing is shared between runs.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"
#include "tools/ghostscript.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace vellumo::compress {

using pdf::Bytes;

using tools::kGhostscriptTimeout;
inline constexpr std::chrono::seconds kQpdfTimeout{600};

// Ghostscript's arguments for `options`, `output` and `input`, in order: the
// fixed six (pdfwrite, compatibility 1.5, NOPAUSE, QUIET, BATCH, SAFER); the
// settings (the preset's, or the lossless set); the resolution overrides; the
// grey conversion; duplicate-image detection; the output file; the JPEG
// factor's distiller parameters; the input last.
std::vector<std::string> ghostscript_arguments(const CompressionOptions& options, const std::string& output,
                                               const std::string& input);

// qpdf's arguments: object streams generated or disabled, streams compressed,
// Flate recompressed at level 9, --linearize on request, the encryption of
// the file `encryption_from` copied (opened with the empty password) when one
// is named, input, output.
std::vector<std::string> qpdf_arguments(const CompressionOptions& options, const std::string& input,
                                        const std::string& output, const std::string& encryption_from = "");

// Measures what drawing the document would cost (pdf/drawing_cost.hpp) and
// refuses one past the limits before Ghostscript starts; writes the document
// (pruned, write_document_to) to Ghostscript's input, runs Ghostscript and
// loads its output, which becomes the new working document.
// Throws app::CommandError:
//   "Compression refused: {why}", check_drawing_cost's (nothing started)
//   "Failed to write temp file: {system text}"        (no private folder)
//   "Could not write the PDF: {library's text}"
//   "Failed to run Ghostscript: {system text}"
//   "Compression failed: Ghostscript ran out of memory (limit {memory_text})"
//   "Compression failed: {standard error}"            (exit status not 0)
//   "Compression failed: Ghostscript did not finish within {n} seconds"
//   "Failed to read compressed file: {system text}"
//   "Could not read Ghostscript's output: {library's text}"
pdf::Document run_ghostscript_stage(const std::string& gs, pdf::Document& doc, const CompressionOptions& options,
                                    std::chrono::milliseconds timeout = kGhostscriptTimeout,
                                    std::uint64_t memory_limit = tools::kGhostscriptMemory);

struct QpdfOutcome {
    Bytes data;             // the result as answered
    pdf::Document result;   // the same, loaded, for measuring
    bool fallback = false;  // qpdf could not do its work; `data` is the library's own rewrite
};

// Writes the document (pruned) to qpdf's input and runs qpdf; exit status 0 or
// 3 with its output read is success. On any failure (not written, not
// started, another status, the time-out, no output, the encryption asked for
// missing) the reason is dropped and the fallback answers: the document's
// unfiltered streams Flate-compressed where smaller, written again by the
// library. With `encrypted_source` (the bytes of an encrypted document that
// opens with the empty password) the result is encrypted as it is, by qpdf or
// by the fallback. Throws app::CommandError:
//   "Could not write the PDF: {library's text}"        (the fallback's write)
//   "Could not read the result: {library's text}"
QpdfOutcome run_qpdf_stage(const std::string& qpdf, pdf::Document& doc, const CompressionOptions& options,
                           std::chrono::milliseconds timeout = kQpdfTimeout, const Bytes* encrypted_source = nullptr);

}  // namespace vellumo::compress
