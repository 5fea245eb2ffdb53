// The files module: file commands by path, and the native dialog and print commands.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::files {

void register_files_commands(app::CommandTable& table);

}  // namespace vellumo::files
