#include "desktop/desktop.hpp"

#include "app/version.hpp"
#include "desktop/default_app.hpp"
#include "desktop/theme.hpp"
#include "desktop/update_check.hpp"

namespace vellumo::desktop {

void register_desktop_commands(app::CommandTable& table) {
    using app::Args;
    using app::Reply;
    using app::RunMode;
    table.add("check_for_updates", RunMode::Pool, [](Args&) -> app::Body {
        // Inside the sandbox no request is made at all.
        if (running_in_flatpak()) return [] { return Reply::json(managed_update_info(app::kVersion)); };
        return [] { return Reply::json(fetch_update_manifest(app::kVersion, update_settings())); };
    });
    table.add(
        "default_pdf_app_status", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(status_json(query_default_pdf_app())); }; },
        app::answer_on_failure(status_json(unknown_status())));
    table.add("make_default_pdf_app", RunMode::Pool,
              [](Args&) { return [] { return Reply::json(make_default_pdf_app()); }; });
    // Its probes start gsettings and dbus-send, which may hang up to their limit
    // each: never on the window's thread.
    table.add("detect_system_theme", RunMode::Pool,
              [](Args&) { return [] { return Reply::json(probe_dark_theme()); }; });
    table.add("is_flatpak", RunMode::AtOnce, [](Args&) { return [] { return Reply::json(running_in_flatpak()); }; });
}

}  // namespace vellumo::desktop
