// Random names from the system's random source.
//
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellumo::platform {

// `n` bytes from the system's random source. Throws std::system_error.
std::vector<std::uint8_t> random_bytes(std::size_t n);

// A random version-4 UUID in hyphenated lower-case form (36 characters).
std::string random_uuid_v4();

// 2 * n random lower-case hexadecimal digits.
std::string random_hex(std::size_t n);

}  // namespace vellumo::platform
