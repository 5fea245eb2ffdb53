// The digest of a signature's signed byte ranges, computed here (OpenSSL)
// rather than in the page's script, which checks everything else about the
// signature (the ByteRange's shape, the gap being the /Contents string, the
// container, the signer's key).
//
//   digest_signed_ranges {data, digests: [{algorithm, ranges: [start, length, …]}, …]}
//     answers one lowercase hexadecimal digest per request, in order. `data`
//     is the document's bytes, sent once for all its signatures (or named by
//     the shelf, {"$ref": name}); `algorithm` is md5, sha1, sha256, sha384 or
//     sha512; the ranges are pairs of whole numbers within the document,
//     hashed in order. Anything else answers a clear error, and the page
//     hashes by itself.
// Runs on the pool.
#pragma once

#include "app/dispatcher.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellumo::pdf {

inline constexpr std::size_t kMaximumDigestRequests = 256;

// The hexadecimal digest of `ranges` (start, length pairs) of `data`;
// throws CommandError for an unknown algorithm or a range outside `data`.
std::string digest_of_ranges(std::span<const std::uint8_t> data, const std::string& algorithm,
                             const std::vector<std::uint64_t>& ranges);

void register_signature_commands(app::CommandTable& table);

}  // namespace vellumo::pdf
