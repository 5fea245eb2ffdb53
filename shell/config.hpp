// The application's fixed configuration: identity, the one window, the content
// security policy and the embedded web interface. Built once at start-up from
// data compiled into the program.
#pragma once

#include "shell/asset_table.hpp"

#include <string>
#include <vector>

namespace vellumo::shell {

struct Identity {
    std::string product_name = "Vellumo";
    std::string version = "2.5.0";
    std::string identifier = "vellumo";
    std::string description = "A powerful PDF editor";
};

struct WindowConfig {
    std::string label = "main";
    std::string title = "Vellumo";
    std::string page = "index.html";
    int width = 1400;
    int height = 900;
    int min_width = 800;
    int min_height = 600;
};

// The first window's size and smallest size, in logical pixels, on a monitor
// whose work area (the part panels leave free) is `area_width` × `area_height`
// logical pixels. The configured sizes are logical too, so at a scale factor
// of 2 a 1400 × 900 screen offers 700 × 450: both sizes shrink to fit it,
// and `fills_area` says the window was cut to the area (the shell then asks
// for it maximised, so a frame drawn by the window manager fits too). A work
// area of no size (none known) leaves the configured sizes.
struct WindowSizes {
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool fills_area = false;
};
WindowSizes fit_to_work_area(const WindowConfig& window, int area_width, int area_height);

// The origin the page is served from. Registered as a secure, CORS-enabled
// scheme so that the page is a secure context.
inline constexpr const char* kScheme = "vellumo";
inline constexpr const char* kHost = "localhost";

struct AppConfig {
    Identity identity;
    WindowConfig window;
    AssetTable assets;
    // The policy sent with every HTML asset, with the script hashes appended to script-src.
    std::string content_security_policy;
};

// The policy as served: the configured directives, script-src followed by the
// hashes of the script assets. Styles keep 'unsafe-inline' and get no nonce: a
// nonce would switch 'unsafe-inline' off, and the libraries that render Office
// documents and pictures of the page insert style elements at run time.
// connect-src is 'self': the page talks to nothing but its own origin, where the
// IPC endpoint lives.
std::string content_security_policy(const std::vector<std::string>& script_hashes);

}  // namespace vellumo::shell
