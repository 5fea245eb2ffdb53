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

#include "marks/page_objects.hpp"

#include <cstddef>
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

}  // namespace vellumo::marks
