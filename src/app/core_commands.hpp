// Commands answered by the dispatcher's own module: get_app_version and
// get_scanner_options.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::app {

// "WIA scanner. Use the standard scan dialog options (resolution, mode, source)."
inline constexpr const char* kScannerOptionsText =
    "WIA scanner. Use the standard scan dialog options (resolution, mode, source).";

void register_core_commands(CommandTable& table);

}  // namespace vellumo::app
