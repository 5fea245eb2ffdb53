// The nineteen share_* commands: each reads its arguments, runs its body on the
// blocking pool against the managed Sharing state and answers JSON or the
// ShareError record. A worker's failure answers "share.err.internal" with its
// text. Nothing here writes an argument anywhere but to the body.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::sharing {

void register_sharing_commands(app::CommandTable& table);

}  // namespace vellumo::sharing
