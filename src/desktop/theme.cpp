/*
 * Guesses whether the desktop prefers a dark appearance by asking several sources in turn, and
 * detects the Flatpak sandbox. Each source can only say "dark" or stay silent: a missing program,
 * a time-out, a failing exit or an unreadable file all count as silence and pass control to the
 * next. "light" is thus the answer when nothing said dark, not proof of a light setting. Nothing
 * is cached, so each call asks again.
 */
#include "desktop/theme.hpp"

#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vellumo::desktop {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string ascii_lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// What the program printed when it succeeded within the limit.
std::optional<std::string> output_of(const std::vector<std::string>& argv) {
    const auto r = platform::run_program(argv, kProbeLimit);
    if (!r.started || r.timed_out || r.exit_code != 0) return std::nullopt;
    return platform::lossy_utf8(r.out);
}

// `lower` folds only the program's output, so `word` must itself be in lower case when it is set.
// No output counts as "not dark", which lets the caller try its next source.
bool says_dark(const std::vector<std::string>& argv, bool lower, const char* word) {
    auto out = output_of(argv);
    if (!out) return false;
    return (lower ? ascii_lower(*out) : *out).find(word) != std::string::npos;
}

bool settings_ini_says_dark() {
    const char* home = std::getenv("HOME");
    if (!home) return false;
    std::string text;
    // A missing settings file is normal on many desktops, so a read error means silence here and
    // isn't passed on.
    try {
        const auto b = platform::read_whole_file(std::string(home) + "/.config/gtk-3.0/settings.ini");
        text.assign(b.begin(), b.end());
    } catch (const std::exception&) {
        return false;
    }
    if (!platform::is_valid_utf8(text)) return false;
    const std::string lower = ascii_lower(text);
    // Searched for in the whole text and only in this spelling, without spaces around the equals
    // sign.
    if (lower.find("gtk-application-prefer-dark-theme=1") != std::string::npos ||
        lower.find("gtk-application-prefer-dark-theme=true") != std::string::npos)
        return true;
    std::size_t at = 0;
    while (at <= lower.size()) {
        std::size_t end = lower.find('\n', at);
        if (end == std::string::npos) end = lower.size();
        std::string_view line(lower.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The theme name must share a line with its key: "gtk-theme-name=Adwaita-dark" matches,
        // while "dark" elsewhere in the file does not.
        if (line.starts_with("gtk-theme-name=") && line.find("dark") != std::string_view::npos) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

bool running_in_flatpak() {
    // F_OK asks only whether the file exists, so it needn't be readable.
    if (::access("/.flatpak-info", F_OK) == 0) return true;
    const char* id = std::getenv("FLATPAK_ID");
    return id && platform::is_valid_utf8(id);
}

// The environment comes first because it costs no process. Four programs may follow, each up to
// kProbeLimit, so a call can block for about four seconds if they all hang.
std::string probe_dark_theme() {
    if (const char* theme = std::getenv("GTK_THEME"); theme && platform::is_valid_utf8(theme)) {
        // A theme such as "Adwaita:dark" settles it; one without "dark" doesn't mean light, and
        // the search goes on.
        if (ascii_lower(theme).find("dark") != std::string::npos) return "dark";
    }
    if (says_dark({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"}, false, "dark")) return "dark";
    if (says_dark({"gsettings", "get", "org.gnome.desktop.interface", "gtk-theme"}, true, "dark")) return "dark";
    // In the portal's color-scheme setting 1 stands for a preference for dark, and dbus-send
    // prints it with its type, hence the text searched for.
    if (says_dark({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
                   "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings.Read",
                   "string:org.freedesktop.appearance", "string:color-scheme"},
                  false, "uint32 1"))
        return "dark";
    if (settings_ini_says_dark()) return "dark";
    if (says_dark({"gsettings", "get", "org.cinnamon.desktop.interface", "gtk-theme"}, true, "dark")) return "dark";
    return "light";
}

}  // namespace vellumo::desktop
