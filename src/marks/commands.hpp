// The rows of the mark-editing commands: open_mark_session,
// restore_mark_session, close_mark_session, read_page_marks, edit_page_marks,
// copy_marks_to_page and replace_page_image. Each reaches the application's
// MarkSession (a managed state registered by start-up) through its call
// context. Their bodies run on the blocking pool: they wait for the session's
// lock and write whole files, which must not hold the runtime's workers.
//
// A document argument (`data`) is Base64 text or a byte array, told apart by
// the value's type. The three changing commands answer the new file as a
// binary reply.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::marks {

void register_marks_commands(app::CommandTable& table);

}  // namespace vellumo::marks
