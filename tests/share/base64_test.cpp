/*
 * Pins base64 encoding and decoding from three sides: fixed pairs run both ways, a table of exact
 * refusal messages, and a comparison with the system's base64 tool. Refusals go through a helper
 * that turns a thrown FormError into its text, so accepted and refused inputs share one table.
 */
#include "forms/base64.hpp"
#include "forms/error.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace vellumo::share {
namespace {

// Drops the decoded bytes and gives back "OK" or the FormError message; an exception of another
// type passes through and fails the test.
std::string refusal(std::string_view text) {
    try {
        base64_decode(text);
        return "OK";
    } catch (const FormError& e) {
        return e.what();
    }
}

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes as_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(ShareBase64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(as_bytes(plain)), encoded);
        EXPECT_EQ(as_text(base64_decode(encoded)), plain);
    }
}

TEST(ShareBase64, RefusalTexts) {
    // Bits left over before the padding must be zero. R stands for 17, binary 010001, and "QR=="
    // uses just its top two bits, so the set low bit is refused at offset 1. Symbol numbers are
    // byte values: 61 is "=", 10 is a newline.
    const std::pair<const char*, const char*> cases[] = {
        {"QQ==", "OK"},
        {"QQ", "Invalid padding"},
        {"QQ=", "Invalid padding"},
        {"QQQ", "Invalid padding"},
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUF=", "Invalid last symbol 70, offset 2."},
        {"Q===", "Invalid symbol 61, offset 1."},
        {"====", "Invalid symbol 61, offset 0."},
        {"=", "Invalid symbol 61, offset 0."},
        {"QQ==QQ==", "Invalid symbol 61, offset 2."},
        {"QQ ==", "Invalid symbol 32, offset 2."},
        {"QQ=Q", "Invalid symbol 61, offset 2."},
        {"QUFB=", "Invalid symbol 61, offset 4."},
        {"QUFBQ", "Invalid input length: 5"},
        {"Q", "Invalid input length: 1"},
        {"QUFB\n", "Invalid symbol 10, offset 4."},
        {"QUFB-_==", "Invalid symbol 45, offset 4."},
        {"QUFB\r\nQUFB", "Invalid symbol 13, offset 4."},
        {"QQ==\n", "Invalid symbol 10, offset 4."},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(refusal(text), expected) << text;
}

// coreutils base64 agrees on random byte strings of every length class.
TEST(ShareBase64, AgreesWithCoreutils) {
    const auto dir = std::filesystem::temp_directory_path() / ("vellumo-b64-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::mt19937 rng(7);
    // 57 bytes encode to 76 characters, the tool's default line width; 58 and 59 cover the other
    // remainders modulo 3.
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 58u, 59u, 1000u, 65537u}) {
        Bytes data(size);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const auto in = dir / "in.bin";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command reads it.
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<std::streamsize>(data.size()));
        // -w0 stops line wrapping; a newline in the output would break both comparisons, as the
        // decoder refuses byte 10.
        const std::string cmd = "base64 -w0 " + in.string();
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string theirs;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) theirs.append(buf, n);
        ASSERT_EQ(pclose(p), 0);
        EXPECT_EQ(base64_encode(data), theirs) << size;
        EXPECT_EQ(base64_decode(theirs), data) << size;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vellumo::share
