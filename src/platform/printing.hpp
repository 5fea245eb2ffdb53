// Printing through CUPS: the scheduler's printers and its default, and sending
// a document to a printer. Nothing else in the program includes the CUPS headers.
//
// Every call opens its own connection to the scheduler that libcups finds
// (CUPS_SERVER, the user's client.conf, else the local scheduler), with a
// time-out on connecting and on every wait for an answer, so a scheduler that
// hangs makes the call fail instead of holding its thread.
//
// Any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::platform {

// A failure of the scheduler: what() is CUPS's description, `code` the IPP
// status (e.g. 1030, client-error-not-found) or 1282 (server-error-service-
// unavailable) when the scheduler cannot be reached.
class PrintError : public std::runtime_error {
public:
    PrintError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

inline constexpr std::chrono::seconds kCupsTimeout{60};

struct PrintJob {
    std::string printer;  // the queue's name
    std::filesystem::path file;
    std::string title;
    // Job options as CUPS names them ("copies", "sides", "media", ...).
    std::vector<std::pair<std::string, std::string>> options;
};

// Submits the file as a PDF and answers the job's number. CUPS has read the
// whole file when this returns, so the caller may remove it. Throws PrintError.
int submit_print_job(const PrintJob& job);

struct CupsPrinter {
    std::string name;
    std::string info;  // "printer-info", the description set by the administrator; "" when none
};

struct CupsPrinters {
    // The scheduler's printers and classes, in the order it lists them.
    std::vector<CupsPrinter> printers;
    // The user's default destination (LPDEST, PRINTER, lpoptions, else the
    // scheduler's default), as lpstat -d reports it; none when there is none.
    std::optional<std::string> default_name;
};

// Asks the scheduler (CUPS-Get-Printers). A scheduler without printers answers
// an empty list. Throws PrintError when the scheduler cannot be asked.
CupsPrinters list_cups_printers();

}  // namespace vellumo::platform
