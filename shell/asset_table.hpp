// The web interface, embedded in the program as a table of Brotli-compressed
// files made from the web build at build time.
//
// Read-only data; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellumo::shell {

struct AssetEntry {
    const char* path;  // absolute from the site root: "/index.html"
    std::size_t offset;
    std::size_t stored_size;
    std::size_t size;  // uncompressed
    const char* content_type;
};

struct AssetTable {
    std::span<const AssetEntry> entries;  // sorted by path
    const unsigned char* blob = nullptr;
    std::span<const char* const> script_hashes;  // "'sha256-...'" of every .js/.mjs asset

    const AssetEntry* find(std::string_view path) const;

    // The asset that serves a request path: the path percent-decoded without its
    // leading "/", the empty path meaning "index.html"; looked up as it is, then
    // with ".html" appended, then followed by "/index.html", then "index.html".
    // None only when not even "/index.html" exists.
    const AssetEntry* resolve(std::string_view request_path) const;

    // The uncompressed bytes. Throws std::runtime_error when the stream is damaged.
    std::string contents(const AssetEntry& entry) const;
};

// The table generated from the web build.
AssetTable embedded_assets();

// "%41%2F" → "A/"; a malformed escape is kept as written.
std::string percent_decode(std::string_view s);

}  // namespace vellumo::shell
