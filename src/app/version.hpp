#pragma once

namespace vellumo::app {

// The program's version, as the page, the diagnostics and the problem report show it.
inline constexpr const char* kVersion = "2.5.0";
inline constexpr const char* kProductName = "Vellumo";

}  // namespace vellumo::app
