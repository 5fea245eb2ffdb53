// The desktop module's commands: check_for_updates, default_pdf_app_status,
// make_default_pdf_app, detect_system_theme and is_flatpak.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::desktop {

void register_desktop_commands(app::CommandTable& table);

}  // namespace vellumo::desktop
