#include "devices/printers.hpp"

#include "platform/format.hpp"
#include "platform/printing.hpp"
#include "tools/temp_files.hpp"

#include <algorithm>

namespace vellumo::devices {

using app::CommandError;

namespace {

// IPP's client-error-not-found.
constexpr int kNotFound = 0x0406;

}  // namespace

app::Json printer_json(const PrinterInfo& p) {
    return {{"name", p.name}, {"is_default", p.is_default}, {"description", p.description}};
}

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
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, kMaxCopies));
}

void print_pdf(const Bytes& document, const std::optional<std::string>& printer, std::optional<std::uint64_t> copies) {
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

}  // namespace vellumo::devices
