#include "shell/ipc_guard.hpp"

#include <vector>

namespace vellumo::shell {

std::optional<std::string> read_request_body(GInputStream* in, std::size_t limit) {
    std::string body;
    if (!in) return body;
    std::vector<char> buf(1 << 20);
    for (;;) {
        const gssize n = g_input_stream_read(in, buf.data(), buf.size(), nullptr, nullptr);
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) > limit - body.size()) return std::nullopt;
        body.append(buf.data(), static_cast<std::size_t>(n));
    }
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
