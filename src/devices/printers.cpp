/*
 * Lists the printers, submits a PDF to one of them through CUPS, and words the failures. Listing
 * and printing each ask the scheduler afresh: enumerate_printers passes the answer through
 * order_printers, while print_pdf settles the queue first, then writes the document to a temporary
 * file and submits that file as a job. Errors from CUPS leave as CommandError. The functions at
 * the end only build texts and arguments for printing on Windows and start nothing.
 */
#include "devices/printers.hpp"

#include "platform/format.hpp"
#include "platform/printing.hpp"
#include "tools/temp_files.hpp"

#include <algorithm>
#include <cstdio>

namespace vellumo::devices {

using app::CommandError;

namespace {

// IPP's client-error-not-found.
constexpr int kNotFound = 0x0406;

}  // namespace

app::Json printer_json(const PrinterInfo& p) {
    return {{"name", p.name}, {"is_default", p.is_default}, {"description", p.description}};
}

// With printers A, B, C and the default B the result is B, A, C. When the default is missing or
// names no listed printer, no entry is marked and the order stays as given.
std::vector<PrinterInfo> order_printers(const std::vector<std::pair<std::string, std::string>>& printers,
                                        const std::optional<std::string>& default_name) {
    std::vector<PrinterInfo> out;
    for (const auto& [name, info] : printers)
        if (!name.empty()) out.push_back({name, default_name && *default_name == name, info});
    std::stable_sort(out.begin(), out.end(),
                     [](const PrinterInfo& a, const PrinterInfo& b) { return a.is_default && !b.is_default; });
    return out;
}

std::vector<PrinterInfo> enumerate_printers() {
    platform::CupsPrinters found;
    try {
        found = platform::list_cups_printers();
    } catch (const platform::PrintError& e) {
        throw CommandError(vellumo::format("CUPS-Get-Printers failed: {}", e.what()));
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& p : found.printers) pairs.emplace_back(p.name, p.info);
    return order_printers(pairs, found.default_name);
}

std::uint32_t copy_count(std::optional<std::uint64_t> copies) {
    const std::uint64_t n = copies.value_or(1);
    // The clamp works on 64 bits, before the narrowing: 4294967297 gives 999, whereas casting
    // first would have left 1.
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, kMaxCopies));
}

void print_pdf(const Bytes& document, const std::optional<std::string>& printer, std::optional<std::uint64_t> copies) {
    // Builds the error without throwing it; the call sites throw. The wording depends on whether
    // the caller named a printer, not on which step failed.
    auto refuse = [&](const std::string& reason, int code) -> CommandError {
        if (printer)
            return CommandError(vellumo::format("Could not print to \"{}\": {} (code {}).", *printer, reason, code));
        return CommandError(vellumo::format("Could not print: {} (code {}).", reason, code));
    };

    // The printer is one the scheduler lists, or the user's default.
    std::string queue;
    try {
        const auto found = platform::list_cups_printers();
        if (printer) {
            const bool known = std::any_of(found.printers.begin(), found.printers.end(),
                                           [&](const platform::CupsPrinter& p) { return p.name == *printer; });
            if (!known) throw refuse("there is no printer of that name", kNotFound);
            queue = *printer;
        } else {
            if (!found.default_name) throw refuse("there is no default printer", kNotFound);
            queue = *found.default_name;
        }
    } catch (const platform::PrintError& e) {
        throw refuse(e.what(), e.code());
    }

    // Declared outside the try block so that the folder outlives it: the file must still exist
    // when submit_print_job is called below.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path file;
    try {
        folder.emplace(tools::TempFolder::create());
        file = folder->name("vellumo_print_", ".pdf");
        tools::write_new_file(file, document);
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temp file: " + tools::failure_text(e));
    }
    try {
        platform::submit_print_job({queue, file, "Vellumo", {{"copies", std::to_string(copy_count(copies))}}});
    } catch (const platform::PrintError& e) {
        throw refuse(e.what(), e.code());
    }
}

std::string shell_error_description(long value) {
    switch (value) {
        case 0:
            return "the system is out of memory";
        case 2:
            return "the file could not be found";
        case 3:
            return "the path could not be found";
        case 5:
            return "access was denied";
        case 8:
            return "there was not enough memory to finish";
        case 26:
            return "a sharing violation occurred";
        case 27:
            return "the file association is incomplete or invalid";
        case 28:
            return "the operation timed out";
        case 29:
            return "the association failed";
        case 30:
            return "the file was in use";
        case 31:
            return "no program on this PC is registered to print PDF files";
        case 32:
            return "the library required by the association was not found";
        default:
            return "the shell refused the request";
    }
}

std::vector<std::string> ghostscript_print_arguments(const std::string& printer, std::uint32_t copies,
                                                     const std::string& file) {
    // Without -dBATCH and -dNOPAUSE Ghostscript would stop for input at the end or between pages.
    // The file comes last because options apply to the files that follow them. Each argument is
    // its own element, so a printer name with blanks gets no quotes here.
    return {"-dPrinted",
            "-dBATCH",
            "-dNOPAUSE",
            "-dSAFER",
            "-q",
            "-dNumCopies=" + std::to_string(copies),
            "-sDEVICE=mswinpr2",
            "-sOutputFile=%printer%" + printer,
            file};
}

std::string ghostscript_exit_text(std::int32_t code) {
    if (code >= 0) return "exit code: " + std::to_string(code);
    char buf[16];
    // A negative code is shown by its 32-bit pattern: -1073741819 becomes 0xc0000005. At most ten
    // characters and the terminator are written, so the buffer is large enough.
    std::snprintf(buf, sizeof buf, "0x%x", static_cast<std::uint32_t>(code));
    return std::string("exit code: ") + buf;
}

// The value goes in twice, as words and as a number, so codes that share the default description
// can still be told apart.
std::string printto_failure_text(const std::string& printer, long value, const std::string& ghostscript_failure) {
    return vellumo::format(
        "Could not print to \"{}\": {} (code {}). Ghostscript, which is there for exactly this "
        "case, also failed: {}",
        printer, shell_error_description(value), value, ghostscript_failure);
}

}  // namespace vellumo::devices
