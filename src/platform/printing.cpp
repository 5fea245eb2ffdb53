/*
 * Sends PDF files to a CUPS scheduler and lists its printers with the user's default. Both public
 * functions hold a Connection on the stack, so it closes on return and on a throw alike. libcups
 * keeps the outcome of the last request as its own state, so failures are read from there straight
 * after the call and leave as PrintError.
 */
#include "platform/printing.hpp"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vellumo::platform {

namespace {

[[noreturn]] void throw_last_error(const char* fallback) {
    const char* why = cupsLastErrorString();
    throw PrintError(why && *why ? why : fallback, static_cast<int>(cupsLastError()));
}

// One connection to the scheduler, given up on past the time-out.
class Connection {
public:
    Connection() {
        // The connect takes milliseconds (60 s gives 60000), while httpSetTimeout below takes
        // seconds (60.0).
        const int ms = static_cast<int>(std::chrono::milliseconds(kCupsTimeout).count());
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
        if (!http_)
            throw PrintError(std::string("the print service at ") + cupsServer() + " cannot be reached",
                             static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE));
        // Called when an answer is late: 0 gives up the request.
        httpSetTimeout(
            http_, static_cast<double>(kCupsTimeout.count()), [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection() { httpClose(http_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    http_t* get() const { return http_; }

private:
    // Not null once construction succeeds: the constructor throws otherwise, and the destructor
    // then does not run.
    http_t* http_ = nullptr;
};

}  // namespace

int submit_print_job(const PrintJob& job) {
    Connection http;
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : job.options) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    // The document is already a PDF: let the server's filters take it from there.
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    // An option added twice keeps its last value, so the PDF format set above wins over one in
    // job.options.
    const int id = cupsPrintFile2(http.get(), job.printer.c_str(), job.file.c_str(), job.title.c_str(), count, options);
    // Freed before the check, so the throw does not leak them.
    cupsFreeOptions(count, options);
    if (id <= 0) throw_last_error("the printer did not take the job");
    return id;
}

CupsPrinters list_cups_printers() {
    Connection http;
    CupsPrinters out;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const attributes[] = {"printer-name", "printer-info"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, attributes);
    // cupsDoRequest frees the request itself; only the response is ours to delete.
    std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(http.get(), request, "/"), &ippDelete);
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return out;  // a scheduler without printers
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) throw_last_error("the scheduler did not answer");

    // The printers follow one another as groups of printer attributes.
    CupsPrinter current;
    bool in_printer = false;
    // Stores the group read so far, if it had a name, and resets for the next. For a, separator,
    // b, the separator stores a and the call after the loop stores b.
    auto finish = [&] {
        if (in_printer && !current.name.empty()) out.printers.push_back(current);
        current = {};
        in_printer = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !name) {
            finish();
            continue;
        }
        in_printer = true;
        const char* value = ippGetString(a, 0, nullptr);
        if (std::strcmp(name, "printer-name") == 0 && value) current.name = value;
        if (std::strcmp(name, "printer-info") == 0 && value) current.info = value;
    }
    finish();

    // Null when there is no default, which leaves default_name unset.
    if (cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr)) {
        out.default_name = dest->name;
        cupsFreeDests(1, dest);
    }
    return out;
}

}  // namespace vellumo::platform
