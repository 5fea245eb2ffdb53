/*
 * Checks base64 encoding and strict decoding: known pairs in both directions, the exact text of
 * the refusals, and a match with the coreutils base64 program on random bytes. decode_error turns
 * a thrown Base64Error into its text, so refusals compare as plain strings. run captures a shell
 * command's output, so the last test needs base64 on the path.
 */
#include "platform/base64.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace vellumo::platform;

namespace {

std::string decode_error(std::string_view text) {
    try {
        base64_decode(text);
    } catch (const Base64Error& e) {
        return e.what();
    }
    return "(decoded)";
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(std::string_view(plain)), encoded);
        const auto back = base64_decode(encoded);
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    }
}

// "QR==" is refused for its leftover bits: R is 17, binary 010001, and a lone byte takes just the
// top two of them, so the low 0001 must be zero.
TEST(Base64, RefusalTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUI=QUI=", "Invalid symbol 61, offset 3."},
        {"Zm9v YmFy", "Invalid symbol 32, offset 4."},
        {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
        {"Zm9-", "Invalid symbol 45, offset 3."},
        {"Zm9vY", "Invalid input length: 5"},
        {"Zg", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm9v=", "Invalid padding"},
        {"Zm8==", "Invalid padding"},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(decode_error(text), error) << text;
}

TEST(Base64, AgreesWithCoreutils) {
    std::mt19937 rng(7);
    std::string data;
    // 100000 bytes leave one over after groups of three, so the output ends in "==".
    for (int i = 0; i < 100000; ++i) data += static_cast<char>(rng());
    const std::string path = testing::TempDir() + "base64-sample.bin";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    const std::string ours = base64_encode(data);
    // -w0 turns off line wrapping, which would put newlines into the expected text.
    EXPECT_EQ(run("base64 -w0 " + path), ours);
    const auto back = base64_decode(ours);
    EXPECT_EQ(std::string(back.begin(), back.end()), data);
}
