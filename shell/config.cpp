/*
 * Derives two things from the fixed configuration: the content security policy text and window
 * sizes that fit the monitor.
 */
#include "shell/config.hpp"

#include <algorithm>

namespace vellumo::shell {

std::string content_security_policy(const std::vector<std::string>& script_hashes) {
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
    // Each hash must bring its own single quotes; only the separating space is added here.
    for (const auto& h : script_hashes) script_src += " " + h;
    return "default-src 'self'; " + script_src +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
           "connect-src 'self'; worker-src 'self' blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
           "form-action 'none'";
}

WindowSizes fit_to_work_area(const WindowConfig& window, int area_width, int area_height) {
    WindowSizes sizes{window.width, window.height, window.min_width, window.min_height, false};
    if (area_width <= 0 || area_height <= 0) return sizes;
    sizes.fills_area = window.width > area_width || window.height > area_height;
    sizes.width = std::min(window.width, area_width);
    sizes.height = std::min(window.height, area_height);
    // Measured against the width already fitted, so the minimum never exceeds it: in an area 700
    // wide, 1400 and 800 both become 700.
    sizes.min_width = std::min(window.min_width, sizes.width);
    sizes.min_height = std::min(window.min_height, sizes.height);
    return sizes;
}

}  // namespace vellumo::shell
