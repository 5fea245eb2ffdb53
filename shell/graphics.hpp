// How the web view draws: WebKit's accelerated compositing (OpenGL) or its
// plain software path. Compositing helps only on a real GPU; on a software
// OpenGL (Mesa's llvmpipe under Xvfb, in virtual machines, on desktops without
// working drivers) it makes the window slower and crashes its web process in
// Mesa's renderer. The choice is made once at start: off where OpenGL is
// software-rendered or missing, on where a GPU renders it, unless the user's
// preference says otherwise.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::shell {

enum class Acceleration { Automatic, On, Off };

// Whether an OpenGL renderer string (GL_RENDERER) names a software renderer.
bool is_software_renderer(std::string_view renderer);

// The user's preference, from the key file `path` ("[graphics]
// acceleration=automatic|on|off"); Automatic when the file, the key or a
// known value is missing.
Acceleration acceleration_preference(const std::filesystem::path& path);

// The preference's file: $XDG_CONFIG_HOME/vellumo/graphics.ini.
std::filesystem::path acceleration_preference_file();

// The renderer of the display's OpenGL, or nullopt when there is none (no
// render node, no EGL display or context). Reads no render node when the
// machine has none: that is software rendering without asking.
std::optional<std::string> gl_renderer();

// Whether the web view composites with OpenGL: the preference when it is On
// or Off, else whether `renderer` names a hardware renderer.
bool use_compositing(Acceleration preference, const std::optional<std::string>& renderer);

}  // namespace vellumo::shell
