// The annotation filter of the optimiser's attachment removal: whether one
// entry of a page's annotation list is kept. Header only, so the document
// tools can use it without linking the page content editor.
//
// Any thread (one document per thread).
#pragma once

#include "pdf/document.hpp"

namespace vellumo::marks {

// False (drop) only for an annotation whose Subtype is the name FileAttachment;
// true for any other subtype, a missing one, an entry that is neither a
// dictionary nor a stream, and a reference that resolves to nothing.
inline bool keeps_non_file_attachment(const pdf::Object& entry) {
    if (!entry.is_dictionary_like()) return true;
    return !entry.get("Subtype").is_name("FileAttachment");
}

}  // namespace vellumo::marks
