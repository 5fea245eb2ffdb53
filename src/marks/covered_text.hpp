// Covered text: the characters of a page's content that lie under the covers
// the text editors lay over the words they replace are taken out when the
// document is written, so the old words are no longer in the file for
// copying, search and other readers.
//
// A glyph is covered when the middle of its box (its advance along the line,
// from a fifth of the size below the baseline to four fifths above, or the
// column's width down a vertical run) lies inside a cover. A text-showing
// operation with covered glyphs becomes a TJ that shows the others where they
// were: each covered glyph is replaced by the number that moves the position
// as its glyph did (measured by its font's widths, text_advance.hpp), so the
// rest of the line stays in place. Glyphs are taken out whatever their
// rendering mode (invisible text under a cover goes too).
//
// What cannot be taken out is counted instead: runs under a cover whose
// font's widths are not known (left as they are), inline pictures under a
// cover, and form XObjects under a cover that show text (forms are not
// rewritten: other pages may paint them).
//
// Threading: works on one document on the calling thread.
#pragma once

#include "app/args.hpp"
#include "marks/page_objects.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::marks {

// A rectangle of the page's default user space, x0 < x1 and y0 < y1.
struct Cover {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct CoveredText {
    std::size_t glyphs_removed = 0;
    std::size_t unknown_font_runs = 0;
    std::size_t inline_images = 0;
    std::size_t forms_with_text = 0;
};

// A rectangle of the page's view frame (origin at the top-left corner of the
// crop box within the media box, y downward) in default user space.
Cover cover_from_view(const Object& page, double x, double y, double width, double height);

// Takes the covered glyphs out of the page's content (written as one new
// stream when any is taken out, else left as it is) and tells what was
// done. With `write` false nothing changes: the answer tells what would be.
// Throws app::CommandError "Could not read page content: {}" or too_large_text.
CoveredText remove_covered_text(pdf::Document& d, const Object& page, const std::vector<Cover>& covers, bool write);

// The covers of a document: page index (in the bytes) and the rectangles
// [x, y, width, height] in that page's view frame.
using DocumentCovers = std::vector<std::pair<std::uint64_t, std::vector<std::array<double, 4>>>>;

// The argument `covers`: [{"pageIndex": n, "rects": [[x, y, width, height], ...]}, ...].
// A wrong shape fails the argument.
DocumentCovers covers_arg(app::Args& a);
// The same, or nothing when the argument is absent or null.
std::optional<DocumentCovers> optional_covers_arg(app::Args& a);

// What every error of `without_covered_text` begins with: a writer that meets
// it has written nothing, and the interface asks the person what to do.
inline constexpr std::string_view kCoveredTextFailure = "Could not take the replaced words out: ";

// The document with the glyphs under the covers taken out of its pages' content:
// the bytes themselves when none is. Whatever goes wrong (a document that
// does not load, a page it lacks, content that does not read or store)
// throws app::CommandError beginning with kCoveredTextFailure.
pdf::Bytes without_covered_text(pdf::Bytes bytes, const DocumentCovers& covers);

// What `without_covered_text` would do, page by page, changing nothing:
// [{"pageIndex", "removed", "unknownFonts", "inlineImages", "formsWithText"}, ...].
// Throws app::CommandError "Failed to load PDF: {}" and as remove_covered_text.
app::Json covered_text_report(pdf::Bytes bytes, const DocumentCovers& covers);

}  // namespace vellumo::marks
