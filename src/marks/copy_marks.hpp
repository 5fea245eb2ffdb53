// Copying marks to another page: the operations that draw the selected marks,
// with the graphics and text state in force where they begin, become a new form
// XObject that the destination page paints under an offset matrix.
//
// The copy's prefix carries the state of every q level open before the
// selection (its cm and the last colour, line, font and text parameters set),
// and, when the selection begins inside a text object, BT, the line's text
// matrix and the line's earlier runs shown invisibly, so that the first run
// lands where it stood on the source page. Painting operations inside the
// range that are not selected are neutralised. The form takes the source's
// resources (the page's inherited ones) and its media box as BBox; the
// destination page keeps every resource it had, inherited ones included, with
// the new form added.
//
// Threading: runs under the mark-editing session's lock.
#pragma once

#include "marks/page_objects.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace vellumo::marks {

// The number of Q that find no open q before them.
std::size_t count_unmatched_restores(const std::vector<Operation>& ops);

// Closes what the operations leave open, by position: an ET with no open text
// object is dropped, a text object still open at the end gets its ET, and the
// q levels still open get their Q.
void balance_text_and_state(std::vector<Operation>& ops);

// Throws app::CommandError with the texts of copy_marks_to_page.
void copy_marks_to_page_body(pdf::Document& d, const Object& source_page, const std::optional<ObjectId>& stream,
                             const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                             const Object& destination_page, const Matrix& offset);

}  // namespace vellumo::marks
