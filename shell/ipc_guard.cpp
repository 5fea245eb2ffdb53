/*
 * Takes in requests that arrive as a stream or as a script message and turns them into a payload,
 * or refuses them. For a script message, read_message_request checks the shape, token and size
 * without decoding; message_payload then takes the result and does the costly decoding, so the two
 * can run on different threads. The functions keep no state between calls.
 */
#include "shell/ipc_guard.hpp"

#include "platform/base64.hpp"

#include <algorithm>
#include <memory>

namespace vellumo::shell {

// No stream is an empty body, not a refusal, and an announced length past `limit` is refused
// before reading.
std::optional<std::string> read_request_body(GInputStream* in, std::size_t limit, std::size_t expected) {
    std::string body;
    if (!in) return body;
    if (expected > limit) return std::nullopt;
    // One byte past the announced length, so that the end is seen without growing.
    body.resize(std::max<std::size_t>(expected + 1, std::size_t{1} << 16));
    std::size_t used = 0;
    for (;;) {
        if (used == body.size()) {
            if (body.size() > limit) return std::nullopt;
            // Growth stops one byte past the limit, which is enough to notice a longer body. With
            // a limit of 100000 and nothing announced, the buffer goes from 65536 to 100001 bytes,
            // and filling it returns none.
            body.resize(std::min(body.size() * 2, limit + 1));
        }
        const gssize n = g_input_stream_read(in, body.data() + used, body.size() - used, nullptr, nullptr);
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
        if (used > limit) return std::nullopt;
    }
    body.resize(used);
    return body;
}

namespace {

std::string_view without_fragment(std::string_view uri) {
    return uri.substr(0, uri.find('#'));
}

// A property of a message that must be a text.
std::optional<std::string> text_property(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    // Checked first because the conversion would turn other values, such as a number, into text as
    // well.
    if (v && jsc_value_is_string(v)) {
        gchar* s = jsc_value_to_string(v);
        text = s;
        g_free(s);
    }
    if (v) g_object_unref(v);
    return text;
}

bool true_property(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    const bool yes = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
    if (v) g_object_unref(v);
    return yes;
}

}  // namespace

bool sent_by_main_frame(const char* referer, const char* main_frame_uri) {
    if (!referer || !main_frame_uri || !*referer) return false;
    return without_fragment(referer) == without_fragment(main_frame_uri);
}

app::Payload::Kind payload_kind(const char* type) {
    // Matching by prefix lets parameters follow the type, as in "application/octet-stream; x=y".
    if (type && g_str_has_prefix(type, "application/octet-stream")) return app::Payload::Kind::Raw;
    if (type && g_str_has_prefix(type, "application/x-vellumo-args")) return app::Payload::Kind::JsonWithBinary;
    return app::Payload::Kind::Json;
}

std::variant<MessageRequest, const char*> read_message_request(JSCValue* message, std::string_view token,
                                                               std::size_t limit) {
    if (!message || !jsc_value_is_object(message)) return kRefused;
    const auto sent_token = text_property(message, "token");
    // An empty `token` refuses every message, even one that sends an empty text.
    if (!sent_token || token.empty() || *sent_token != token) return kRefused;
    auto name = text_property(message, "name");
    const auto type = text_property(message, "contentType");
    if (!name || !type) return kRefused;
    auto body = text_property(message, "body");
    if (!body) return kRefused;
    MessageRequest request{std::move(*name), payload_kind(type->c_str()), std::move(*body),
                           true_property(message, "base64")};
    std::size_t size = request.body.size();
    if (request.base64) {
        // The decoded size is worked out from the length and padding alone: 8 characters ending in
        // "==" give 8 / 4 * 3 - 2 = 4 bytes.
        const std::size_t padding = size >= 2 && request.body[size - 2] == '=' ? 2 : size >= 1 && request.body.back() == '=';
        size = (size + 3) / 4 * 3 - padding;
    }
    if (size > limit) return kTooLarge;
    return request;
}

std::optional<app::Payload> message_payload(MessageRequest request) {
    app::Payload payload;
    payload.kind = request.kind;
    if (!request.base64) {
        payload.body = std::move(request.body);
        return payload;
    }
    try {
        // The view points into the shared vector, so `owner` must travel with it; moving the
        // pointer leaves the bytes in place.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::base64_decode(request.body));
        payload.view = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        payload.owner = std::move(bytes);
    } catch (const platform::Base64Error&) {
        return std::nullopt;
    }
    return payload;
}

}  // namespace vellumo::shell
