/*
 * Converts bytes to Base64 text and back, accepting just the canonical form when reading. Checking
 * and decoding share one routine, run(), which returns a refusal text or nothing: base64_check()
 * calls it without an output buffer, base64_decode() with a buffer sized beforehand and trimmed
 * afterwards. Both therefore refuse the same texts in the same words. The encoder has its own path
 * and shares the alphabet, from which the reverse lookup table is built during compilation.
 * Nothing mutable is kept between calls.
 */
#include "forms/base64.hpp"

#include "forms/error.hpp"

#include <array>

namespace vellumo::share {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Symbol values stop at 63, so the two top bits set here mark a byte as foreign; "=" gets this
// value too.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
}
constexpr auto kValue = make_table();

std::string invalid_symbol(unsigned char byte, std::size_t offset) {
    return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

// Checks the text and, when `out` is given, decodes into it (sized by the caller).
std::optional<std::string> run(std::string_view text, std::uint8_t* out, std::uint8_t** end = nullptr) {
    const std::size_t n = text.size();
    if (end) *end = out;
    if (n == 0) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t rem = n % 4;
    // A stray last byte of a 4n+1 text (a line break, say) is named first.
    if (rem == 1 && in[n - 1] != '=' && kValue[in[n - 1]] == kInvalid) return invalid_symbol(in[n - 1], n - 1);

    // Every group but the last: four symbols, no padding.
    const std::size_t body = n - rem - (rem == 0 ? 4 : 0);
    // For n = 8 and for n = 6 alike body is 4: a full last group is held back so that the padding
    // rules below can judge it.
    for (std::size_t i = 0; i < body; i += 4) {
        const std::uint8_t a = kValue[in[i]], b = kValue[in[i + 1]], c = kValue[in[i + 2]], d = kValue[in[i + 3]];
        // One test covers four lookups, since valid values leave bits 6 and 7 clear and kInvalid
        // sets them. The inner loop then finds the first byte to name.
        if ((a | b | c | d) & 0xC0) {
            for (std::size_t k = i; k < i + 4; ++k)
                if (kValue[in[k]] == kInvalid) return invalid_symbol(in[k], k);
        }
        if (out) {
            const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
            *out++ = static_cast<std::uint8_t>(v >> 16);
            *out++ = static_cast<std::uint8_t>(v >> 8);
            *out++ = static_cast<std::uint8_t>(v);
        }
    }

    // The last group: symbols, then padding only from its third place on.
    std::uint8_t morsels[4] = {0, 0, 0, 0};
    std::size_t count = 0, padding = 0, first_padding = 0;
    unsigned char last = 0;
    for (std::size_t k = body; k < n; ++k) {
        const unsigned char ch = in[k];
        const std::size_t place = k - body;
        if (ch == '=') {
            if (place < 2) return invalid_symbol(ch, k);
            if (padding == 0) first_padding = k;
            ++padding;
            continue;
        }
        // A symbol after padding puts the blame on the padding: "QQ=Q" reports "=" at offset 2.
        if (padding > 0) return invalid_symbol('=', first_padding);
        if (kValue[ch] == kInvalid) return invalid_symbol(ch, k);
        last = ch;
        morsels[count++] = kValue[ch];
    }
    if (count < 2) return "Invalid input length: " + std::to_string(body + count);
    if ((padding + count) % 4 != 0) return std::string("Invalid padding");
    const std::size_t bytes = count * 6 / 8;
    // Symbols are packed from the top bit down, so the decoded bytes come first and mask covers
    // the spare bits. "QR==" gives 0x41100000 against mask 0x00FFFFFF and is refused; "QQ==" gives
    // 0x41000000 and passes.
    const std::uint32_t v = (std::uint32_t(morsels[0]) << 26) | (std::uint32_t(morsels[1]) << 20) |
                            (std::uint32_t(morsels[2]) << 14) | (std::uint32_t(morsels[3]) << 8);
    const std::uint32_t mask = ~0u >> (bytes * 8);
    if (v & mask) return "Invalid last symbol " + std::to_string(last) + ", offset " + std::to_string(body + count - 1) + ".";
    if (out)
        for (std::size_t i = 0; i < bytes; ++i) *out++ = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    if (end) *end = out;
    return std::nullopt;
}

}  // namespace

std::size_t base64_encoded_size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

void base64_append(std::string& out, std::span<const std::uint8_t> in) {
    const std::size_t start = out.size();
    // The input must not view the characters of out itself, because this resize may move them.
    out.resize(start + base64_encoded_size(in.size()));
    char* p = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        *p++ = kAlphabet[v >> 18];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = kAlphabet[v & 63];
    }
    if (const std::size_t rest = in.size() - i) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
        *p++ = kAlphabet[v >> 18];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    base64_append(out, bytes);
    return out;
}

std::optional<std::string> base64_check(std::string_view text) { return run(text, nullptr); }

Bytes base64_decode(std::string_view text) {
    // One pass: room for every whole group plus a last group, cut to size after.
    const std::size_t groups = text.size() / 4 + 1;
    // groups is at least 1, so the buffer is not empty and run() gets a real pointer, which is
    // what turns writing on.
    Bytes out(groups * 3);
    std::uint8_t* end = out.data();
    if (auto fault = run(text, out.data(), &end)) throw FormError(*fault);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

}  // namespace vellumo::share
