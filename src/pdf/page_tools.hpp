// Document information and page operations on whole documents sent as bytes.
// Pages are numbered from 1 in page-tree order.
//
// Failures are thrown as app::CommandError with these texts:
//   "Failed to load PDF: {library text}"
//   "Failed to save PDF: {library text}"
//   "Page {n} not found"                                   (rotate_page)
//   "Rotation must be a multiple of 90 degrees, not {n}"   (rotate_page)
//   "The document would have no pages left"                (delete_page, extract_pages)
//   "PDF merging is handled on the frontend using pdf-lib" (merge_pdfs, always)
//
// Any thread.
#pragma once

#include "app/reply.hpp"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::pdf {

using app::Bytes;

struct PdfInfo {
    std::uint64_t page_count = 0;
    std::optional<std::string> title;   // never read: always none
    std::optional<std::string> author;  // never read: always none
};
app::Json to_json(const PdfInfo& info);

// The page count is the pages libqpdf lists (not the tree's /Count, which may
// be wrong); a tree it will not walk (a loop, a null kid) is counted as the
// repair lays it out. A document with no page to read is refused with the
// reason (no catalog, no page tree, no /Kids, an empty list), never answered
// with 0 pages.
PdfInfo get_pdf_info(std::span<const std::uint8_t> document);

// Removes page `page_number`. A number that names no page (0, above the page
// count) is no error: the document comes back re-saved with all its pages.
// Removing the only page is refused.
Bytes delete_page(std::span<const std::uint8_t> document, std::uint64_t page_number);

// Adds `degrees` (clockwise, a multiple of 90) to the page's rotation. The
// current rotation is the page's own Rotate or, without one, the one it
// inherits from the page tree; a whole-number real counts as that number and a
// value that is no multiple of 90 counts as 0, as viewers read it. The result,
// (current + degrees) mod 360 with the sign of the sum, is written on the page.
Bytes rotate_page(std::span<const std::uint8_t> document, std::uint64_t page_number, std::int64_t degrees);

// The page turns of an open document whose records are those of its file
// but for the pages' rotations: one value a page, in page order, each the
// page's rotation (0, 90, 180 or 270), or for a page listed in `provisional`
// (numbers from 1: a page whose own rotation the interface had not read yet)
// the turn made on the page's own rotation as viewers read it.
struct PageTurns {
    std::vector<std::uint64_t> rotations;
    std::vector<std::uint64_t> provisional;
};

// The document as the interface's own save (savePDF) writes it from such
// records: a page whose rotation (its own Rotate, else its nearest
// ancestor's, as it stands) is not the one asked for has its Rotate set; the
// outline is taken out (the records hold none); an empty Keywords entry goes;
// the Info's ModDate is `now` ("D:YYYYMMDDHHmmSSZ", in UTC), an Info made
// when the file has none. Everything else is written as it stands, every
// stream with its bytes (save_keeping_streams), objects nothing refers to left
// out, the file's version kept. Answers nothing, writing nothing, when that
// save would change more: the file carries encryption or the program's own
// records (stored annotations or user keywords in the Info, picture files, its
// own standard annotations, which that save rewrites), it has more or fewer
// pages than values are given (pages taken off its end: that save makes the
// document anew), or libqpdf cannot read or write it (that save's own reader
// may). A rotation that is no multiple of 90 (or above 270) is refused as
// rotate_page refuses it.
std::optional<Bytes> turned_document(std::span<const std::uint8_t> document, const PageTurns& turns, std::time_t now);

// Keeps the pages whose numbers are listed, in document order; repeated numbers
// and numbers that name no page have no effect. A result without pages is
// refused.
Bytes extract_pages(std::span<const std::uint8_t> document, const std::vector<std::uint64_t>& page_numbers);

// Always fails: merging is done by the web interface.
[[noreturn]] void merge_pdfs(std::vector<Bytes> documents);

class Document;

// For the writers (a turn, the sanitiser, the optimiser): refuses a document
// with a page it cannot keep (unreadable_page) rather than answer a copy with
// a blank page in its place. Throws app::CommandError:
//   "{refused}: page {n} could not be read (it is damaged or nested too deeply), so a copy would lose it"
// A page tree that cannot be walked at all is left to the writer's own rules.
void check_pages_kept(const Document& doc, std::string_view refused);

}  // namespace vellumo::pdf
