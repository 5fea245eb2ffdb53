// The optimiser's two external-program stages: Ghostscript's pdfwrite rewrite
// and qpdf's restructuring, with the qpdf stage's fallback.
//
// Both programs are started directly with an argument list (never through a
// shell) from the command's blocking-pool thread, with a time-out past which
// their process group is killed; Ghostscript always runs with -dSAFER. Their
// files live in a private temporary folder (0700) of their own:
// vellumo_gs_in_{uuid}.pdf, vellumo_gs_out_{uuid}.pdf, vellumo_qpdf_in_{uuid}.pdf,
// vellumo_qpdf_out_{uuid}.pdf, removed with the folder when the stage ends.
//
// Any thread; nothing is shared between runs.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace vellumo::compress {

using pdf::Bytes;

inline constexpr std::chrono::seconds kGhostscriptTimeout{1800};
inline constexpr std::chrono::seconds kQpdfTimeout{600};

// Ghostscript's arguments for `options`, `output` and `input`, in order: the
// fixed six (pdfwrite, compatibility 1.5, NOPAUSE, QUIET, BATCH, SAFER); the
// settings (the preset's, or the lossless set); the resolution overrides; the
// grey conversion; duplicate-image detection; the output file; the JPEG
// factor's distiller parameters; the input last.
std::vector<std::string> ghostscript_arguments(const CompressionOptions& options, const std::string& output,
                                               const std::string& input);

// qpdf's arguments: object streams generated or disabled, streams compressed,
// Flate recompressed at level 9, --linearize on request, input, output.
std::vector<std::string> qpdf_arguments(const CompressionOptions& options, const std::string& input,
                                        const std::string& output);

// Runs Ghostscript on the document. Throws app::CommandError:
//   "Failed to write temp file: {system text}"
//   "Failed to run Ghostscript: {system text}"
//   "Compression failed: {standard error}"            (exit status not 0)
//   "Compression failed: Ghostscript did not finish within {n} seconds"
//   "Failed to read compressed file: {system text}"
Bytes run_ghostscript_stage(const std::string& gs, const Bytes& document, const CompressionOptions& options,
                            std::chrono::milliseconds timeout = kGhostscriptTimeout);

struct QpdfOutcome {
    Bytes data;
    bool fallback = false;  // qpdf could not do its work; `data` is the library's own rewrite
};

// Runs qpdf on the document; exit status 0 or 3 with its output read is
// success. On any failure (not started, another status, the time-out, no
// output) the reason is dropped and the fallback answers: the document loaded
// by the library, its unfiltered streams Flate-compressed where smaller,
// written again. Throws app::CommandError only from the fallback: the
// library's load error text alone, or "Could not write the PDF: {text}".
QpdfOutcome run_qpdf_stage(const std::string& qpdf, const Bytes& document, const CompressionOptions& options,
                           std::chrono::milliseconds timeout = kQpdfTimeout);

}  // namespace vellumo::compress
