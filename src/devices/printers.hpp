// The printer list and printing a document, through CUPS (platform/printing.hpp).
//
//   list_printers  the scheduler's printers as PrinterInfo {name, is_default,
//                  description}, the default first, the others in the
//                  scheduler's order (as `lpstat -p -d` shows them)
//   print_pdf      the document to the named printer, or to the default one,
//                  with the number of copies (missing or 0: 1; at most
//                  kMaxCopies, larger numbers are capped)
//
// A named printer must be one that list_printers names (exact match); CUPS
// has read the document when the job is submitted, so its temporary file
// ("vellumo_print_{uuid}.pdf", 0600, in a private folder) is removed at once.
//
// Failures (app::CommandError):
//   "Failed to write temp file: {system text}"
//   "Could not print: {reason} (code {IPP status})."               (default printer)
//   "Could not print to \"{printer}\": {reason} (code {IPP status})."
//   "CUPS-Get-Printers failed: {reason}"                           (list_printers)
//
// Any thread (the commands run on the blocking pool).
#pragma once

#include "app/reply.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::devices {

using app::Bytes;

inline constexpr std::uint32_t kMaxCopies = 999;

struct PrinterInfo {
    std::string name;
    bool is_default = false;
    std::string description;
};
app::Json printer_json(const PrinterInfo& p);  // {name, is_default, description}

// The list from the scheduler's printers and the default's name: empty names
// left out, is_default by exact comparison, stably sorted default first.
std::vector<PrinterInfo> order_printers(const std::vector<std::pair<std::string, std::string>>& printers,
                                        const std::optional<std::string>& default_name);

std::vector<PrinterInfo> enumerate_printers();

// The copies actually asked of the printer.
std::uint32_t copy_count(std::optional<std::uint64_t> copies);

void print_pdf(const Bytes& document, const std::optional<std::string>& printer, std::optional<std::uint64_t> copies);

// --- The Windows back end's texts and arguments (the shell's "print" and
// "printto" verbs, Ghostscript's printer device), built and tested everywhere.

// The description of a failed shell request by the value the shell returned
// (2 "the file could not be found", 31 "no program on this PC is registered to
// print PDF files", ...; any other value "the shell refused the request").
std::string shell_error_description(long value);
// Ghostscript printing the file to a Windows printer: all copies in one run,
// its safe mode kept on (-dSAFER).
std::vector<std::string> ghostscript_print_arguments(const std::string& printer, std::uint32_t copies,
                                                     const std::string& file);
// "exit code: N", negative codes as "0x" and lower-case hexadecimal.
std::string ghostscript_exit_text(std::int32_t code);
// The failure of a named printer after Ghostscript and then the shell failed.
std::string printto_failure_text(const std::string& printer, long value, const std::string& ghostscript_failure);

}  // namespace vellumo::devices
