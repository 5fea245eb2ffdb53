/*
 * Turns a request path into an entry of the embedded table and unpacks its bytes. A caller runs
 * resolve, which decodes the path and tries several candidates through find, then hands the entry
 * to contents.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vellumo::shell {

const AssetEntry* AssetTable::find(std::string_view path) const {
    // Binary search, so entries must be sorted by the byte order of their paths; otherwise
    // existing assets are missed.
    auto it = std::lower_bound(entries.begin(), entries.end(), path,
                               [](const AssetEntry& e, std::string_view p) { return std::string_view(e.path) < p; });
    if (it == entries.end() || std::string_view(it->path) != path) return nullptr;
    return &*it;
}

const AssetEntry* AssetTable::resolve(std::string_view request_path) const {
    std::string p = percent_decode(request_path);
    if (!p.empty() && p.front() == '/') p.erase(0, 1);
    if (p.empty()) p = "index.html";
    // "/docs" tries "/docs", "/docs.html", "/docs/index.html" and "/index.html", so an unknown
    // path gets the start page.
    for (const std::string& candidate : {"/" + p, "/" + p + ".html", "/" + p + "/index.html", std::string("/index.html")})
        if (const AssetEntry* e = find(candidate)) return e;
    return nullptr;
}

std::string AssetTable::contents(const AssetEntry& entry) const {
    std::string out(entry.size, '\0');
    std::size_t out_size = out.size();
    // The buffer holds exactly entry.size bytes: a longer stream fails to decode, a shorter one
    // fails the size check.
    if (BrotliDecoderDecompress(entry.stored_size, blob + entry.offset, &out_size,
                                reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        out_size != entry.size)
        throw std::runtime_error(std::string("damaged embedded asset ") + entry.path);
    return out;
}

std::string percent_decode(std::string_view s) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape cut off by the end, such as "%4", is copied. Decoding happens once: "%2541"
        // gives "%41".
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace vellumo::shell
