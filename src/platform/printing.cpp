#include "platform/printing.hpp"

#include <cups/cups.h>

#include <stdexcept>

namespace vellumo::platform {

int submit_print_job(const PrintJob& job) {
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : job.options) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    // The document is already a PDF: let the server's filters take it from there.
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    const int id =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, job.printer.c_str(), job.file.c_str(), job.title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id <= 0) {
        const char* why = cupsLastErrorString();
        throw std::runtime_error(why && *why ? why : "the printer did not take the job");
    }
    return id;
}

}  // namespace vellumo::platform
