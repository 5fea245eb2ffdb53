// The IPC endpoint's checks on a request: its body's size and the frame that
// sent it.
//
// Main thread (the scheme handler).
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::shell {

// The largest request body: 1 GiB, well above the largest document the page
// sends (files are read up to 512 MiB; a document travels as raw bytes, or as
// Base64 at 4/3 of its size). A larger body is answered with kTooLarge.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 30;
inline constexpr const char* kTooLarge = "The request is larger than the limit of 1 GiB";

// The body, read to its end straight into one buffer (sized by `expected`, the
// announced length, and grown by doubling when more arrives); none when it is
// longer than `limit` (reading stops there).
std::optional<std::string> read_request_body(GInputStream* in, std::size_t limit = kMaxRequestBytes,
                                             std::size_t expected = 0);

// Whether a request came from the view's main frame: its Referer (the
// document that sent it) is the main frame's page, fragments aside. A
// sub-frame's own requests name the sub-frame (or, for about:blank, nothing).
bool sent_by_main_frame(const char* referer, const char* main_frame_uri);

}  // namespace vellumo::shell
