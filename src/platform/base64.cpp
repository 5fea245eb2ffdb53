/*
 * Turns bytes into Base64 text and back. Both directions rest on one alphabet string, since the
 * decoding table is built from it at compile time. Decoding first checks the whole text, its
 * symbols, then its length, then its padding, so that the conversion loop needs no checks; what
 * remains for the end is the spare bits of the last symbol.
 */
#include "platform/base64.hpp"

#include "platform/format.hpp"

#include <array>

namespace vellumo::platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Marks bytes outside the alphabet with -1, because 0 is the value of 'A'. '=' gets -1 as well.
constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kValue = make_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // Three bytes make 24 bits, cut into four indexes of 6: "Man" is 0x4D616E, which gives 19,
        // 22, 5, 46 and so "TWFu".
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left. The missing ones count as zero, which leaves the spare bits clear
    // as base64_decode demands: "M" gives 19 and 16, so "TQ==".
    if (const std::size_t rest = in.size() - i) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
    // The symbols end where padding starts; padding may only close the text.
    std::size_t symbols = text.size();
    while (symbols > 0 && text[symbols - 1] == '=') --symbols;
    const std::size_t padding = text.size() - symbols;
    // A '=' before the end fails here too: "TQ==TQ==" is refused for symbol 61 at offset 2.
    for (std::size_t i = 0; i < symbols; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (kValue[c] < 0) throw Base64Error(format("Invalid symbol {}, offset {}.", static_cast<unsigned>(c), i));
    }
    // A lone symbol holds 6 bits, too few for a byte.
    if (symbols % 4 == 1) throw Base64Error(format("Invalid input length: {}", symbols));
    if (padding != (symbols % 4 == 0 ? 0 : 4 - symbols % 4)) throw Base64Error("Invalid padding");

    // One pass over the text, four symbols to three bytes, into a buffer of the
    // final size: a 100 MB document decodes at memory speed.
    const std::size_t rest = symbols % 4;
    // Two left-over symbols add one byte and three add two: 6 symbols give 3 + 1 = 4 bytes.
    std::vector<std::uint8_t> out(symbols / 4 * 3 + (rest ? rest - 1 : 0));
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* to = out.data();
    std::size_t i = 0;
    for (; i + 4 <= symbols; i += 4, to += 3) {
        const std::uint32_t v = (std::uint32_t(kValue[in[i]]) << 18) | (std::uint32_t(kValue[in[i + 1]]) << 12) |
                                (std::uint32_t(kValue[in[i + 2]]) << 6) | std::uint32_t(kValue[in[i + 3]]);
        to[0] = static_cast<std::uint8_t>(v >> 16);
        to[1] = static_cast<std::uint8_t>(v >> 8);
        to[2] = static_cast<std::uint8_t>(v);
    }
    if (rest) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < rest; ++k) v |= std::uint32_t(kValue[static_cast<unsigned char>(text[i + k])]) << (18 - 6 * k);
        const std::size_t last = i + rest - 1;
        // Two symbols carry one byte (4 spare bits), three carry two (2 spare bits).
        const std::uint32_t spare = rest == 2 ? (v & 0x00FFFF) : (v & 0x0000FF);
        // "TR==" leaves 0x1000 here and is refused; it would otherwise decode to the same byte as
        // "TQ==".
        if (spare != 0)
            throw Base64Error(format("Invalid last symbol {}, offset {}.",
                                     static_cast<unsigned>(static_cast<unsigned char>(text[last])), last));
        to[0] = static_cast<std::uint8_t>(v >> 16);
        if (rest == 3) to[1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

}  // namespace vellumo::platform
