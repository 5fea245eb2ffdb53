// The page texts of a document as Poppler's pdftotext reads them: what the
// header's search reads of an unchanged document instead of asking pdf.js for
// every page.
//
// `open_page_texts` writes the document once into a private file (0600, in a
// TempFolder: 0700, removed when the texts are closed, when the program ends,
// and at the next start if it was killed) and counts its pages with pdfinfo;
// `read_page_texts` runs pdftotext over a range of its pages and answers each
// page's text (pdftotext ends every page with a form feed); the page reads
// ranges in parallel and shows each as it comes. Every pdfinfo and pdftotext
// run, of all searches and documents together, shares one budget: at most
// `kPageTextRuns` at once and their memory limits together at most
// `kPageTextMemoryTotal` (a read waits for its turn). A run starts within an
// equal share of it, `kPageTextShare`; one that runs out of memory there runs
// once more within `kPageTextMemory`, when that much is free. Each runs under
// the program runner's supervisor (process.hpp) within its time and memory
// limits, and the file is never parsed inside this process. At most
// `kOpenPageTexts` documents are open at once; opening one more closes the
// oldest.
//
// Commands: open_page_texts {document} → {id, pages};
// read_page_texts {id, first, last, workId?} → [text, …] (pages first to last,
// 1-based, inclusive); close_page_texts {id} → whether it was open.
//
// Any thread; one mutex over the open documents, held only to add, find or
// drop one.
#pragma once

#include "app/dispatcher.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellumo::tools {

inline constexpr const char* kPdftotext = "pdftotext";
inline constexpr const char* kPdfinfo = "pdfinfo";

inline constexpr std::size_t kOpenPageTexts = 4;
inline constexpr std::size_t kPageTextRuns = 6;
// The most pages one read may ask for.
inline constexpr std::size_t kPagesPerRead = 2000;
inline constexpr std::chrono::milliseconds kPageTextTimeout{std::chrono::minutes(2)};
inline constexpr std::uint64_t kPageTextMemory = std::uint64_t(2) << 30;
inline constexpr std::uint64_t kPageTextMemoryTotal = std::uint64_t(3) << 30;
inline constexpr std::uint64_t kPageTextShare = kPageTextMemoryTotal / kPageTextRuns;
static_assert(kPageTextMemory <= kPageTextMemoryTotal);

struct OpenedPageTexts {
    std::string id;
    std::size_t pages = 0;
};

// Throws app::CommandError "Could not read the document's text: {what pdfinfo
// said}" when the document cannot be read (damaged, or locked by a password).
OpenedPageTexts open_page_texts(std::span<const std::uint8_t> document);
// Throws app::CommandError when the id is not open ("The document's text is
// no longer open"), the range is outside the document or longer than
// kPagesPerRead, or pdftotext fails ("Could not read the document's text: …").
std::vector<std::string> read_page_texts(const std::string& id, std::size_t first, std::size_t last);
bool close_page_texts(const std::string& id);
// How many are open (tests).
std::size_t open_page_text_count();

void register_page_text_commands(app::CommandTable& table);

}  // namespace vellumo::tools
