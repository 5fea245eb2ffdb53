// The pending-file queue: PDF files that the program was asked to open from
// outside the window (its own command line, a later launch), waiting for the
// page to fetch them.
//
// The queue is process-wide behind its own lock; every function is thread-safe.
// The commands and on_second_instance run on the main thread.
#pragma once

#include "app/dispatcher.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vellumo::app {

// The PDF files among a launch's arguments (the program's own path first, which
// is skipped): the arguments whose text, lower-cased, ends with ".pdf", in their
// order, as written. An absolute argument is kept; a relative one is joined to
// `base` (the launch's working folder), and stays relative when `base` is empty.
// Nothing else is tested: the file need not exist. Arguments that are not valid
// UTF-8 cannot cross the IPC channel as paths and are skipped.
std::vector<std::string> collect_pending_pdf_args(const std::vector<std::string>& args, const std::string& base);

// The PDF arguments that are not valid UTF-8: their file names, each invalid
// byte shown as U+FFFD, so the window can say which files it could not open.
std::vector<std::string> collect_unnamable_pdf_args(const std::vector<std::string>& args);

// Queues the launch's PDFs: the paths, and the names of those it cannot open.
void queue_launch_files(const std::vector<std::string>& args, const std::string& base);

void push_pending_files(const std::vector<std::string>& paths);
// Removes and answers the first queued path; none when the queue is empty.
std::optional<std::string> pop_pending_file();
// Empties the queue (tests).
void clear_pending_files();

// A later launch was handed over: queue its PDFs, bring the window forward and
// emit "open-pending-files" (payload null) whether or not anything was queued.
void on_second_instance(Host& host, const std::vector<std::string>& args, const std::string& cwd);

// get_pending_file, get_pending_file_data, take_unnamable_pending_files (the
// names noted since it was last asked, as a JSON array).
void register_pending_file_commands(CommandTable& table);

}  // namespace vellumo::app
