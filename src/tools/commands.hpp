// The rows of the external-program commands: is_qpdf_available,
// is_ghostscript_available, cancel_external_work (convert_to_pdfa, which
// measures the document first, is a row of src/pdf).
//
// A command whose body runs external programs may carry `workId`, the page's
// name for that request (platform::is_work_id); its body runs them under a
// WorkScope of that name, and cancel_external_work {workId} kills them
// (answering whether one was running): the body then fails with
// "The operation was cancelled".
#pragma once

#include "app/dispatcher.hpp"

#include <string>

namespace vellumo::tools {

// The optional `workId` of a request; "" when absent. One that is not a work
// name fails the arguments: expected 1 to 64 letters, digits, "-" or "_".
std::string read_work_id(app::Args& a);

void register_tools_commands(app::CommandTable& table);

}  // namespace vellumo::tools
