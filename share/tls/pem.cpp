/*
 * Converts between DER bytes and labelled PEM text. Reading finds the block's markers, strips
 * white space and decodes the Base64 here, six bits at a time; writing takes its Base64 from the
 * shared encoder and wraps it.
 */
#include "tls/pem.hpp"

#include "protocol/wire_error.hpp"
#include "text/conversions.hpp"

namespace vellumo::share {

namespace {

// The six-bit value, 0 to 63, or -1 for any other character, "=" included.
int symbol_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Bytes read_pem_block(std::string_view text, std::string_view label) {
    const std::string begin = "-----BEGIN " + std::string(label) + "-----";
    const std::string end = "-----END " + std::string(label) + "-----";
    const std::size_t at = text.find(begin);
    if (at == std::string_view::npos) throw WireError::protocol("no " + std::string(label) + " block");
    const std::size_t body_start = at + begin.size();
    // The search starts after the begin line, so an end line standing before it is not taken.
    const std::size_t stop = text.find(end, body_start);
    if (stop == std::string_view::npos) throw WireError::protocol("unterminated " + std::string(label) + " block");
    const std::string body = strip_whitespace(text.substr(body_start, stop - body_start));
    Bytes out;
    out.reserve(body.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : body) {
        if (c == '=') break;
        const int v = symbol_value(c);
        if (v < 0) throw WireError::protocol("malformed " + std::string(label) + " block");
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        // At most 7 bits are left over between characters; older bits shift out of the top
        // harmlessly. "TW" gives 19 and 22, so bits is 1238 with 12 counted, and 1238 >> 4 yields
        // the byte 77.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::string write_pem_block(std::span<const std::uint8_t> der, std::string_view label) {
    const std::string b64 = base64_encode(der);
    std::string out = "-----BEGIN " + std::string(label) + "-----\r\n";
    for (std::size_t i = 0; i < b64.size(); i += 64) {
        // append clips at the end of the text, so the last line may be shorter than 64.
        out.append(b64, i, 64);
        out += "\r\n";
    }
    out += "-----END " + std::string(label) + "-----\r\n";
    return out;
}

}  // namespace vellumo::share
