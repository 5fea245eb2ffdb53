// The native dialog and print commands: file and folder choosers that read or
// write the chosen files themselves, and printing through the print dialog.
//
// They are live where the Host shows native dialogs (the GTK window). Where it
// does not (no window, or a platform whose web interface uses the shell's own
// dialogs), each reads its arguments and answers the fixed texts below:
//   the open dialogs        "Native file dialog not available — use the menu instead"
//   the save dialogs        "Native save dialog not available — use the menu instead"
//   choose_folder_dialog    null
//   print_pdf_portal        "Print portal is Linux-only — use print_pdf instead"
//   prepare_print_portal,
//   finish_print_portal     "Print portal is Linux-only"
//   cancel_print_portal     null
//
// Live answers:
//   open_pdf_dialog, open_image_dialog, open_certificate_dialog: {path, name, data (bytes)} or null;
//   open_pdf_dialog {inParts: true}: the same, except that a file of the size read in
//     parts (app/shelf_commands.hpp) is shelved and its `data` is {name, length};
//   open_pdfs_dialog, open_images_dialog: a list of them (empty when cancelled);
//   open_files_dialog: the same list, each with file_type "pdf", "image" or "document";
//   save_pdf_dialog, save_file_dialog: the path written, or null when cancelled;
//   choose_folder_dialog: the folder's path or null;
//   prepare_print_portal: {cancelled, fallback, pages}; the choice is kept for
//     finish_print_portal, which prints the document it is given there;
//   print_pdf_portal: shows the print dialog and prints every page (null);
//   cancel_print_portal: forgets what prepare_print_portal kept (null).
//
// Error texts of the live commands:
//   "Could not read {path}: {system}"       a chosen file cannot be read
//   "Failed to decode data: {decoder}"      `data` is not valid Base64 (before any dialog shows)
//   "Failed to write file: {system}"        the chosen file cannot be written (the old one stays whole)
//   "Nothing is prepared for printing"      finish_print_portal without prepare_print_portal
//   "The print job was refused: {reason}"   CUPS or the output file refused the document
//
// The commands run on the blocking pool: each waits there for the dialog, which
// runs on the main thread, then reads or writes the files there.
#pragma once

#include "app/dispatcher.hpp"

#include <string>
#include <vector>

namespace vellumo::files {

inline constexpr const char* kFileDialogUnavailable = "Native file dialog not available — use the menu instead";
inline constexpr const char* kSaveDialogUnavailable = "Native save dialog not available — use the menu instead";
inline constexpr const char* kPrintPortalUnavailable = "Print portal is Linux-only";
inline constexpr const char* kPrintPortalUsePrintPdf = "Print portal is Linux-only — use print_pdf instead";
inline constexpr const char* kNothingPrepared = "Nothing is prepared for printing";

// The 1-based page numbers of the chosen ranges, ascending, each once. An
// open range (end 0) runs to `page_count`, or, when the count is unknown (0),
// to page 9,999 (the web interface drops numbers that name no page).
std::vector<unsigned> pages_of_ranges(const std::vector<std::pair<unsigned, unsigned>>& ranges, unsigned page_count);

// The ranges as CUPS's "page-ranges" option text ("1-3,5,8-2147483647").
std::string cups_page_ranges(const std::vector<std::pair<unsigned, unsigned>>& ranges);

// The kind of a file for the merge picker: "pdf", "image" or "document", by its
// extension in any letter case.
std::string merge_file_type(const std::string& path);

void register_dialog_commands(app::CommandTable& table);

}  // namespace vellumo::files
