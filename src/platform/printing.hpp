// Sending a document to a printer through CUPS. Nothing else in the program
// includes the CUPS headers.
//
// Any thread. The CUPS server is the one libcups finds (CUPS_SERVER, the
// user's client.conf, else the local scheduler).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::platform {

struct PrintJob {
    std::string printer;  // the queue's name
    std::filesystem::path file;
    std::string title;
    // Job options as CUPS names them ("copies", "sides", "media", ...).
    std::vector<std::pair<std::string, std::string>> options;
};

// Submits the file as a PDF and answers the job's number. CUPS has read the
// whole file when this returns, so the caller may remove it. Throws
// std::runtime_error with CUPS's description of the failure.
int submit_print_job(const PrintJob& job);

}  // namespace vellumo::platform
