// Base64 byte fields of the sharing forms: RFC 4648, standard alphabet, "=" padding.
//
// Writing: groups of three bytes give four symbols; a last group of one or two bytes
// is padded with "=" to four symbols; no line breaks; no bytes give the empty text.
//
// Reading takes only the canonical text (so every byte string has exactly one text):
//   - a byte outside the alphabet, or "=" where it may not stand (anywhere but as the
//     third and fourth or the fourth character of the last group of four):
//       "Invalid symbol {byte}, offset {offset}."   (byte value in decimal, offset from 0)
//   - a last group of a single symbol:
//       "Invalid input length: {symbols}"           (symbols read up to and including it)
//   - data bits set in the spare low bits of the last symbol ("QR==" for 0x41):
//       "Invalid last symbol {byte}, offset {offset}."
//   - missing or surplus padding ("QQ", "QQ="):
//       "Invalid padding"
// When a text has several faults, the first found in that order is reported, scanning
// from the start (a single stray byte that ends a text of 4n+1 bytes is reported
// first). The empty text gives no bytes.
//
// This is the sharing protocol's own codec: its texts for misplaced padding differ
// from platform::base64_decode ("Q===" is an invalid symbol here, an invalid length
// there), and peers rely on these.
//
// Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

using Bytes = std::vector<std::uint8_t>;

std::size_t base64_encoded_size(std::size_t bytes);
// Appends the Base64 text of `bytes` to `out`.
void base64_append(std::string& out, std::span<const std::uint8_t> bytes);
std::string base64_encode(std::span<const std::uint8_t> bytes);

// The decoder's refusal text, or none when the text is canonical Base64.
std::optional<std::string> base64_check(std::string_view text);
// Decodes canonical Base64; throws FormError with the texts above.
Bytes base64_decode(std::string_view text);

}  // namespace vellumo::share
