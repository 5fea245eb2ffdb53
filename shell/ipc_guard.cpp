#include "shell/ipc_guard.hpp"

#include <algorithm>

namespace vellumo::shell {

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

}  // namespace

bool sent_by_main_frame(const char* referer, const char* main_frame_uri) {
    if (!referer || !main_frame_uri || !*referer) return false;
    return without_fragment(referer) == without_fragment(main_frame_uri);
}

}  // namespace vellumo::shell
