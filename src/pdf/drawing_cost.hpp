// What drawing the pages costs, measured before Ghostscript is given a
// document (the optimiser's stage, the PDF/A conversion): a few kilobytes can ask for a billion drawings (forms that
// each draw the next twice, 30 deep) or a million nested saves of the graphics state, which would keep Ghostscript busy
// until its time limit.
//
// Any thread; reads the document only.
#pragma once

#include "pdf/document.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vellumo::pdf {

// The most of each that a document may ask of Ghostscript. Real documents
// stay far below; at these figures Ghostscript needs minutes.
inline constexpr std::uint64_t kMaxFormDrawings = 5'000'000;
inline constexpr std::uint64_t kMaxDrawingOperations = 200'000'000;
inline constexpr std::uint64_t kMaxSavedStates = 10'000;
// Image samples (Width × Height) that the pages draw beyond each image's first
// drawing: Ghostscript's pdfwrite takes each drawing's samples in again, about
// 20 million a second whatever the area the image covers on the page, so a few
// kilobytes drawing one image 100,000 times keep it busy for minutes. An
// image's first drawing is not counted (a long scanned document is its images).
inline constexpr std::uint64_t kMaxRepeatedImageSamples = 4'000'000'000;
// Forms drawn within forms, deeper than this, are not followed further.
inline constexpr std::size_t kMaxFormNesting = 64;
// The decoded bytes of one content stream (a page's, or a form's) measured:
// a stream that inflates past them is not decoded further, and refused.
inline constexpr std::size_t kMaxContentBytes = 64u * 1024 * 1024;

struct DrawingCost {
    std::uint64_t operations = 0;  // content operations, those of a form counted each time it is drawn
    std::uint64_t form_drawings = 0;
    std::uint64_t saved_states = 0;            // the deepest nesting of q
    std::uint64_t repeated_image_samples = 0;  // samples of images drawn, less one drawing of each image
    std::size_t form_nesting = 0;              // the deepest nesting of forms drawn within forms
    bool oversized_content = false;            // a content stream decodes to more than kMaxContentBytes
};

// The cost of drawing every page (each figure stops growing once past its
// limit, so a hostile document is measured quickly). Content that cannot be
// read or decoded counts as nothing; a form that draws itself is not followed.
DrawingCost drawing_cost(const Document& doc);

// Throws app::CommandError when the cost is past a limit, `refused` ("Compression
// refused", "PDF/A conversion refused") before the reason:
//   "{refused}: the pages draw their forms more than 5000000 times (forms within forms)"
//   "{refused}: the pages have more than 200000000 drawing operations"
//   "{refused}: the pages draw their images over and over, {N} million image samples beyond each
//    image's first drawing (at most 4000 million)"
//   "{refused}: the graphics state is saved more than 10000 times over"
//   "{refused}: forms are drawn within forms more than 64 levels deep"
//   "{refused}: a page's content decodes to more than 64 MiB"
void check_drawing_cost(const Document& doc, std::string_view refused);

}  // namespace vellumo::pdf
