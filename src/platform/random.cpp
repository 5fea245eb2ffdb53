/*
 * Fills buffers from getrandom and turns them into hexadecimal text or a version-4 UUID; both text
 * forms draw through random_bytes.
 */
#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

namespace vellumo::platform {

std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    std::size_t got = 0;
    while (got < n) {
        // The call may give fewer bytes than asked or be interrupted by a signal, so the loop
        // carries on at offset got until n bytes are there.
        const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        got += static_cast<std::size_t>(r);
    }
    return out;
}

namespace {

std::string hex(const std::vector<std::uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

}  // namespace

std::string random_hex(std::size_t n) {
    return hex(random_bytes(n));
}

std::string random_uuid_v4() {
    auto b = random_bytes(16);
    // The high four bits become the version, 4: 0xAB turns into 0x4B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    // The top two bits become 10, the variant: 0xFF turns into 0xBF.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    const std::string h = hex(b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace vellumo::platform
