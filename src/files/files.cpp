/*
 * Registers the module's commands by handing one table to both registration functions in turn.
 */
#include "files/files.hpp"

#include "files/dialog_commands.hpp"
#include "files/file_commands.hpp"

namespace vellumo::files {

void register_files_commands(app::CommandTable& table) {
    register_file_commands(table);
    register_dialog_commands(table);
}

}  // namespace vellumo::files
