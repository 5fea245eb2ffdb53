// UTF-8 checks for text that crosses the IPC channel, and trimming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumo::platform {

bool is_valid_utf8(std::string_view s);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);
// Appends the code point (at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);
// The text without the ASCII white space (space, tab, CR, LF, FF, VT) at its ends.
std::string_view trim_space(std::string_view s);

}  // namespace vellumo::platform
