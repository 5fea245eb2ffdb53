// The qpdf program: repair, decryption with a password, and the availability
// probe. Documents travel through a private temporary folder (temp_files.hpp);
// qpdf runs with a time-out and is killed past it.
//
// Every failure is thrown as app::CommandError carrying the exact text below;
// anything else that escapes is a fault of the worker.
//
// Any thread (the command bodies run on the blocking pool).
#pragma once

#include "app/reply.hpp"

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

namespace vellumo::tools {

using app::Bytes;

inline constexpr std::chrono::seconds kQpdfTimeout{600};
inline constexpr std::chrono::seconds kProbeTimeout{30};
// How qpdf's messages name a document whose file name the caller did not give.
inline constexpr const char* kUnnamedDocument = "the document";

// Runs `qpdf IN OUT` (no options) on the document. qpdf's exit status 0 (done)
// or 3 (done with warnings) with a non-empty output is the repaired document.
// Failures:
//   "Failed to write temporary file: {system text}"
//   "Could not run qpdf: {system text}"
//   "The document could not be repaired: {qpdf's trimmed standard error}"   (its work files named
//                                          `name` and "the repaired copy")
//   "The document is too damaged to repair"        (no output, nothing on standard error)
//   "The document could not be repaired: qpdf did not finish within {n} seconds"
Bytes qpdf_repair(const std::string& qpdf, std::span<const std::uint8_t> document,
                  const std::string& name = kUnnamedDocument, std::chrono::milliseconds timeout = kQpdfTimeout);

// Runs `qpdf --password-file=- --decrypt IN OUT` with the password on qpdf's
// standard input (never on its command line). Exit status 0 or 3 with a
// non-empty output is the decrypted document.
// Failures:
//   "Incorrect password"            (qpdf's standard error mentions "invalid password", any case; checked first)
//   "Failed to write temporary file: {system text}"
//   "Could not run qpdf: {system text}"
//   "The document could not be decrypted: {qpdf's trimmed standard error}"  (named as in the repair,
//                                                                           "the decrypted copy")
//   "The document could not be decrypted"           (no output, nothing on standard error)
//   "The document could not be decrypted: qpdf did not finish within {n} seconds"
// A password holding a line break cannot travel on qpdf's standard input (qpdf
// reads one line); callers use the library for those.
Bytes qpdf_decrypt(const std::string& qpdf, std::span<const std::uint8_t> document, const std::string& password,
                   const std::string& name = kUnnamedDocument, std::chrono::milliseconds timeout = kQpdfTimeout);

// The number of pages of the PDF file at `path` as `qpdf --show-npages` reads
// it (exit status 0 or 3). Failures:
//   "Could not run qpdf: {system text}"
//   "{the last line of qpdf's standard error}" (another status; the file's name read as "the file";
//                                             "qpdf could not read it" when silent)
//   "qpdf did not finish within {n} seconds"
std::size_t qpdf_page_count(const std::string& qpdf, const std::filesystem::path& path,
                            std::chrono::milliseconds timeout = kQpdfTimeout);

// Whether `PROGRAM --version` runs and exits with status 0 within the time-out.
// Never fails.
bool probe_program(const std::string& program, std::chrono::milliseconds timeout = kProbeTimeout);
bool probe_qpdf();

}  // namespace vellumo::tools
