// The program's command table: every module adds its rows here.
#include "app/core_commands.hpp"
#include "compress/commands.hpp"
#include "app/dispatcher.hpp"
#include "app/pending_files.hpp"
#include "app/shelf_commands.hpp"
#include "desktop/desktop.hpp"
#include "diagnostics/diagnostics.hpp"
#include "files/files.hpp"
#include "marks/commands.hpp"
#include "recovery/recovery_store.hpp"
#include "pdf/commands.hpp"
#include "pdf/signature_digest.hpp"
#include "sharing/commands.hpp"
#include "tools/commands.hpp"
#include "devices/commands.hpp"

namespace vellumo::app {

// Built once, on the first call, even when several threads call together. Names must be unique
// across all the modules, since add throws on a repeat; the order of the calls does not affect
// lookups, which go by name. Tasks queued by dispatch_command keep pointers to the rows, so the
// table stays const and in place for the rest of the run.
const CommandTable& command_table() {
    static const CommandTable table = [] {
        CommandTable t;
        register_core_commands(t);
        register_pending_file_commands(t);
        register_shelf_commands(t);
        files::register_files_commands(t);
        recovery::register_recovery_commands(t);
        diagnostics::register_diagnostics_commands(t);
        desktop::register_desktop_commands(t);
        pdf::register_pdf_commands(t);
        pdf::register_signature_commands(t);
        marks::register_marks_commands(t);
        tools::register_tools_commands(t);
        devices::register_devices_commands(t);
        compress::register_compress_commands(t);
        sharing::register_sharing_commands(t);
        return t;
    }();
    return table;
}

}  // namespace vellumo::app
