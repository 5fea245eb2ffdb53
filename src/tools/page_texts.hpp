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
// A range's answer is capped: each page's text is sent up to
// `kPageTextCap` bytes and the answer's texts together up to `kAnswerTextCap`
// (a page past that is sent empty); a page sent so is cut, and is searched
// here in its full text for the query the read names (text_query.hpp, as the
// page's own search finds it), so the count of hits stays right without the
// megabytes of a page crossing to the page.
//
// Commands: open_page_texts {document} → {id, pages};
// read_page_texts {id, first, last, query?, workId?} → {texts: [text, …]
// (pages first to last, 1-based, inclusive), cut: [{page, length, count?,
// hits?: [{text, count}, …]}, …]}: for each cut page its number, the bytes
// of its full text and, with a query, how many hits it holds and their texts
// (each text once with its count, at most `kCutHitTexts` texts: the count
// holds them all); close_page_texts {id} → whether it was open.
//
// Any thread; one mutex over the open documents, held only to add, find or
// drop one.
#pragma once

#include "app/dispatcher.hpp"
#include "tools/text_query.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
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
// The most bytes of one page's text, and of all pages' texts, one answer sends.
inline constexpr std::size_t kPageTextCap = 256 * 1024;
inline constexpr std::size_t kAnswerTextCap = 4 * 1024 * 1024;
inline constexpr std::size_t kCutHitTexts = 64;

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

// What read_page_texts answers the page of `pages` (the full texts of pages
// first, first + 1, …): their texts within the caps, and the cut pages.
struct CutPageText {
    std::size_t page = 0;                                   // 1-based
    std::size_t length = 0;                                 // bytes of its full text
    std::optional<std::size_t> count;                       // hits of the query (with one)
    std::vector<std::pair<std::string, std::size_t>> hits;  // their texts, each with its count
};
struct PageTextAnswer {
    std::vector<std::string> texts;
    std::vector<CutPageText> cut;
};
PageTextAnswer capped_page_texts(std::vector<std::string> pages, std::size_t first,
                                 const std::optional<TextQuery>& query);

bool close_page_texts(const std::string& id);
// How many are open (tests).
std::size_t open_page_text_count();

void register_page_text_commands(app::CommandTable& table);

}  // namespace vellumo::tools
