// The script the shell adds to the top frame of the page before any of the
// page's own scripts run: the IPC bridge object and the rule that opens web,
// mail and telephone links outside the program. `automation` (the program was
// started with --automation) tells the page to install its test hooks.
#pragma once

#include <string>

namespace vellumo::shell {

std::string bridge_script(const std::string& token, bool automation);

}  // namespace vellumo::shell
