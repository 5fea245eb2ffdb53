// The external-program layer runs programs through the platform's runner.
#pragma once

#include "platform/process.hpp"

namespace vellumo::tools {

using platform::output_text;
using platform::ProgramRun;
using platform::run_program;
using platform::RunOptions;
using platform::StartError;
using platform::trimmed_output;

}  // namespace vellumo::tools
