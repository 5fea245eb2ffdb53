// The rows of the external-program commands: is_qpdf_available,
// is_ghostscript_available, convert_to_pdfa.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::tools {

void register_tools_commands(app::CommandTable& table);

}  // namespace vellumo::tools
