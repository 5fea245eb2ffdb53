// The IPC endpoint's checks on a request: its body's size, the frame that
// sent it, and the token of a request that came as a script message.
//
// Main thread (the scheme handler and the script message handler).
#pragma once

#include "app/args.hpp"

#include <gio/gio.h>
#include <jsc/jsc.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vellumo::shell {

// The largest request body: 1 GiB, well above the largest document the page
// sends (files are read up to 512 MiB; a document travels as raw bytes, or as
// Base64 at 4/3 of its size). A larger body is answered with kTooLarge.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 30;
inline constexpr const char* kTooLarge = "The request is larger than the limit of 1 GiB";
// The answer to a request that is not the channel's (no or another token, a
// malformed message): the same on both ways in.
inline constexpr const char* kRefused = "IPC refused";

// The body, read to its end straight into one buffer (sized by `expected`, the
// announced length, and grown by doubling when more arrives); none when it is
// longer than `limit` (reading stops there).
std::optional<std::string> read_request_body(GInputStream* in, std::size_t limit = kMaxRequestBytes,
                                             std::size_t expected = 0);

// Whether a request came from the view's main frame: its Referer (the
// document that sent it) is the main frame's page, fragments aside. A
// sub-frame's own requests name the sub-frame (or, for about:blank, nothing).
bool sent_by_main_frame(const char* referer, const char* main_frame_uri);

// How a body of the request's content type is read: `application/octet-stream`
// raw bytes, `application/x-vellumo-args` framed, anything else (or none) JSON.
app::Payload::Kind payload_kind(const char* content_type);

// A request that came as a script message from the channel (kMessageHandler):
// the object {token, name, contentType, body, base64}, its body a text (a
// byte body as its Base64 when `base64` is true: WebKitGTK's script messages
// carry no typed arrays, a Uint8Array arrives as an object of numbered keys).
struct MessageRequest {
    std::string name;
    app::Payload::Kind kind = app::Payload::Kind::Json;
    std::string body;
    bool base64 = false;
};

// Reads a script message: kRefused when its token is not `token` or it is not
// of that shape, kTooLarge when its body (once decoded) is longer than `limit`.
std::variant<MessageRequest, const char*> read_message_request(JSCValue* message, std::string_view token,
                                                               std::size_t limit = kMaxRequestBytes);

// The request's payload, a Base64 body decoded (any thread: a document's
// Base64 is decoded off the window's thread). None when the Base64 is not valid.
std::optional<app::Payload> message_payload(MessageRequest request);

}  // namespace vellumo::shell
