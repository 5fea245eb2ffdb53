// The desktop the program runs on: whether it prefers a dark appearance, and
// whether the program runs inside a Flatpak sandbox.
//
// Any thread; no state.
#pragma once

#include <chrono>
#include <string>

namespace vellumo::desktop {

// How long one probe program may run before it is killed and counts as silent,
// so a hung gsettings or dbus-send cannot hold the thread that answers the page.
inline constexpr std::chrono::milliseconds kProbeLimit{1000};

// True when "/.flatpak-info" exists or FLATPAK_ID is set to valid UTF-8 (even empty).
bool running_in_flatpak();

// "dark" at the first source that says dark, else "light". The sources, in order:
//  1. GTK_THEME, lower-cased, contains "dark";
//  2. `gsettings get org.gnome.desktop.interface color-scheme` prints "dark" (exact case);
//  3. `gsettings get org.gnome.desktop.interface gtk-theme`, lower-cased, contains "dark";
//  4. `dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop
//     /org/freedesktop/portal/desktop org.freedesktop.portal.Settings.Read
//     string:org.freedesktop.appearance string:color-scheme` prints "uint32 1";
//  5. $HOME/.config/gtk-3.0/settings.ini: lower-cased it contains
//     "gtk-application-prefer-dark-theme=1" or "...=true", or a line beginning
//     "gtk-theme-name=" contains "dark";
//  6. `gsettings get org.cinnamon.desktop.interface gtk-theme`, lower-cased, contains "dark".
// A program's output counts only when it ends with exit code 0 within kProbeLimit.
std::string probe_dark_theme();

}  // namespace vellumo::desktop
