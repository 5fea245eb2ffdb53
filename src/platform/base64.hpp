// Base64 of RFC 4648, standard alphabet, "=" padding.
//
// Decoding is strict: padding is required, every character must belong to the
// alphabet (no spaces or line breaks), and the spare low bits of the last symbol
// must be zero, so every byte string has exactly one text. The empty text
// decodes to no bytes. A failure carries the decoder's description, one of:
//   "Invalid symbol {byte}, offset {offset}."   (byte value in decimal)
//   "Invalid input length: {symbols}"            (a count of symbols that no bytes make)
//   "Invalid last symbol {byte}, offset {offset}."
//   "Invalid padding"
//
// Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::platform {

class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Throws Base64Error with the description above.
std::vector<std::uint8_t> base64_decode(std::string_view text);

}  // namespace vellumo::platform
