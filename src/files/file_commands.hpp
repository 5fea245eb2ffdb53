// The file commands: reading and writing documents by path, listing the PDF
// files of a folder and writing batch results under names that replace nothing.
//
// Every body throws app::CommandError with its error text:
//   load_file_bytes       "Failed to read file: {system}"
//   write_base64_file     "Failed to decode data: {decoder}", "Failed to write file: {system}"
//   read_input_file       "Could not read {path}: {system}"
//   file_size_of          "Could not read {path}: {system}", "Could not read {path}: Not a regular file"
//   list_folder_pdfs      "Not a folder: {path}", "Could not read the folder: {system}"
//   write_unique_output   "Not a folder: {folder}", "Not a usable file name: {filename}",
//                         "Too many files already named like {name}", "Could not write {path}: {system}"
//
// Any thread; no body keeps state between calls.
#pragma once

#include "app/dispatcher.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::files {

// The whole file, unchecked (read_pdf_file).
app::Bytes load_file_bytes(const std::string& path);

// Decodes the strict Base64 text and replaces the file at `path` atomically: a
// temporary file beside it is written and flushed, given the old file's mode and
// renamed over it, so a failure (a full disk, say) leaves the old content whole.
// A link at `path` keeps pointing at the new content. Nothing on disk changes
// when the text is not valid Base64. The parent folder is not created
// (write_pdf_file).
void write_base64_file(const std::string& path, std::string_view data);
// The same for the document as either form write_pdf_file accepts: Base64 text
// (decoded as above) or the bytes themselves.
void write_document_file(const std::string& path, app::DocumentData data, bool replace_read_only = false);

// The whole file (read_file_bytes).
app::Bytes read_input_file(const std::string& path);

// The size in bytes of the regular file at `path` (a link is followed), read
// from the file system without opening it (file_size): what a dialog shows as
// the size of the document's file.
std::uint64_t file_size_of(const std::string& path);

struct FolderEntry {
    std::string path;
    std::string name;
    std::uint64_t size = 0;  // of the file itself; for a link, of the file it points to
};

// The regular files (links to files count) directly in `folder` whose extension
// is "pdf" in any letter case, sorted by compare_names_lowercase, stably
// (list_pdfs_in_folder).
std::vector<FolderEntry> list_folder_pdfs(const std::string& folder);

// Orders names by their full Unicode lower-case forms compared byte by byte in
// UTF-8, a prefix first. Answers <0, 0 or >0.
int compare_names_lowercase(std::string_view a, std::string_view b);

// The extension of a file name: the text after its last ".", where a leading dot
// does not count (".pdf" has none); empty when there is none.
std::string_view file_extension(std::string_view name);

// Writes `data` into `folder` as the last component of `filename` (split at "/"
// and "\"; empty and "." components do not count, so "sub/" is "sub"), or, when that name is taken, as "stem (n).ext"
// for n = 2 to 999. Never replaces anything: the file is created exclusively, so two writes of the same name at once
// take two names. A failed write removes what it created. Answers the path written (write_batch_output).
std::string write_unique_output(const std::string& folder, const std::string& filename,
                                std::span<const std::uint8_t> data);

// read_pdf_file (with inParts, a large file by name: app/shelf_commands.hpp), write_pdf_file,
// read_file_bytes, file_size, list_pdfs_in_folder, write_batch_output.
void register_file_commands(app::CommandTable& table);

}  // namespace vellumo::files
