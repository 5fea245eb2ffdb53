// Burning annotations into the page content, and the two readers other passes
// share: a page's annotation list and a four-number rectangle.
//
// The passes over the object model never fail: what cannot be read is kept or
// taken off by the rule of the step where it is met. Any thread; one document
// per thread.
#pragma once

#include "pdf/document.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::compress {

using pdf::Document;
using pdf::Object;
using pdf::ObjectId;

struct FlattenCounts {
    std::uint32_t flattened = 0;      // drawn into their page
    std::uint32_t removed = 0;        // hidden, not to be viewed, or pop-ups: taken off undrawn
    std::uint32_t no_appearance = 0;  // no usable normal appearance: taken off undrawn
};

// Comments mode (`comments` true): every annotation but links and widgets is a
// candidate; forms mode: only widgets. A visible candidate with a usable normal
// appearance is drawn over its rectangle through a form XObject "vellFlatN";
// every candidate leaves the page's Annots. Shared resource dictionaries are
// never changed: a page that gets drawings gets its own copy.
FlattenCounts flatten_annotations(Document& doc, bool comments);

// The elements of the page's Annots array (resolved once when a reference) as
// they stand; empty for anything else.
std::vector<Object> page_annotations(const Object& page);

// Four numbers of a four-element array (itself and each element resolved once
// when references), in array order; none otherwise.
std::optional<std::array<double, 4>> rect_of(const Object& o);

// The page's MediaBox (its own, else the nearest ancestor's, at most 64 levels
// up) as left, bottom, right, top; none when there is no four-number box.
std::optional<std::array<double, 4>> page_media_box(const Object& page);

// Four decimals at most, trailing zeros and a trailing point removed, -0 as 0.
std::string format_pdf_number(double v);

// The pages in page order; empty when the page tree cannot be read.
std::vector<Object> pages_of(const Document& doc);

}  // namespace vellumo::compress
