// The script the shell adds to the top frame of the page before any of the
// page's own scripts run: the IPC bridge object and the rule that opens web,
// mail and telephone links outside the program.
#pragma once

#include <string>

namespace vellumo::shell {

std::string bridge_script(const std::string& token);

}  // namespace vellumo::shell
