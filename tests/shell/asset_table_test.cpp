/*
 * Checks how request paths are turned into entries of a compressed asset table, and how the
 * shell's security policy and first window size are worked out. The path tests build a small table
 * of their own, with Brotli-compressed contents joined in one blob and entries that point into it
 * by offset and length. The hash test uses the embedded table instead and recomputes the hash of
 * each script from its unpacked contents. The policy and window tests need no table and compare
 * results with fixed expectations.
 */
#include "shell/asset_table.hpp"
#include "shell/config.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <vector>

using namespace vellumo::shell;

namespace {

// A small table built the way the build step builds the real one.
struct FakeTable {
    std::vector<std::string> paths;
    std::vector<std::string> types;
    std::vector<AssetEntry> entries;
    std::string blob;

    // Entries keep the order of the given files, since nothing is sorted here; the tests list
    // their paths in sorted order.
    explicit FakeTable(std::vector<std::pair<std::string, std::string>> files) {
        for (auto& [path, content] : files) {
            std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
            // In and out: the room in the buffer going in, the compressed length coming back.
            size_t n = out.size();
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                  reinterpret_cast<const uint8_t*>(content.data()), &n,
                                  reinterpret_cast<uint8_t*>(out.data()));
            paths.push_back(path);
            // The offset is the blob's length before this file is appended. Both the stored and
            // the unpacked length are kept. The path is left null until all the strings are in
            // place.
            entries.push_back({nullptr, blob.size(), n, content.size(), "text/plain"});
            blob.append(out.data(), n);
        }
        // Only now are the addresses stable: growing the vector moves its strings, and a short
        // string keeps its characters inside the object.
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i].path = paths[i].c_str();
    }
    // The table points into blob, so this object must outlive it.
    AssetTable table() const {
        return AssetTable{entries, reinterpret_cast<const unsigned char*>(blob.data()), {}};
    }
};

}  // namespace

TEST(AssetTable, ResolvesRequestPaths) {
    FakeTable fake({{"/assets/index-AbC_12-x.js", "js"},
                    {"/docs.html", "docs"},
                    {"/guide/index.html", "guide"},
                    {"/index.html", "page"},
                    {"/name with space.txt", "space"}});
    const AssetTable t = fake.table();
    struct Case {
        const char* request;
        const char* served;
    };
    // An exact path wins; /docs is found with .html added and /guide with /index.html added. What
    // matches nothing gets the main page, so that /viewer/3 can be an address inside the
    // interface, and a missing script gets the page too.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/assets/index-AbC_12-x.js", "/assets/index-AbC_12-x.js"},
        {"/docs", "/docs.html"},
        {"/guide", "/guide/index.html"},
        {"/viewer/3", "/index.html"},
        {"/name%20with%20space.txt", "/name with space.txt"},
        {"/assets/missing.js", "/index.html"},
    };
    for (const auto& c : cases) {
        const AssetEntry* e = t.resolve(c.request);
        ASSERT_NE(e, nullptr) << c.request;
        EXPECT_STREQ(e->path, c.served) << c.request;
    }
    // The blob holds this text compressed, so the match shows that contents unpacks it.
    EXPECT_EQ(t.contents(*t.find("/docs.html")), "docs");
}

TEST(AssetTable, WithoutAPageNothingFallsBack) {
    FakeTable fake(std::vector<std::pair<std::string, std::string>>{{"/a.js", "x"}});
    // With no /index.html to fall back on, the result is null and callers must check for it.
    EXPECT_EQ(fake.table().resolve("/nothing"), nullptr);
}

// Hex digits of either case are decoded. A percent sign without two hex digits after it stays as
// it is, so malformed input comes through unchanged instead of failing.
TEST(AssetTable, PercentDecoding) {
    EXPECT_EQ(percent_decode("%41%2f%20"), "A/ ");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

TEST(AssetTable, EmbeddedInterfaceHashesEveryScript) {
    const AssetTable t = embedded_assets();
    ASSERT_NE(t.find("/index.html"), nullptr);
    std::size_t scripts = 0;
    for (const auto& e : t.entries) {
        const std::string p = e.path;
        const bool script = p.ends_with(".js") || p.ends_with(".mjs");
        if (!script) continue;
        // The hash is taken over the unpacked script, as a browser does, not over the stored
        // bytes.
        const std::string body = t.contents(e);
        unsigned char digest[32];
        unsigned int len = 0;
        EVP_Digest(body.data(), body.size(), digest, &len, EVP_sha256(), nullptr);
        unsigned char b64[64];
        const int n = EVP_EncodeBlock(b64, digest, 32);
        const std::string source = "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
        EXPECT_NE(std::find(t.script_hashes.begin(), t.script_hashes.end(), source), t.script_hashes.end()) << p;
        // 8 characters for the opening quote and sha256-, 44 for the Base64 of 32 bytes, and 1 for
        // the closing quote.
        EXPECT_EQ(source.size(), 53u);
        ++scripts;
    }
    // Equal counts rule out hashes left over for scripts that are not in the table.
    EXPECT_EQ(scripts, t.script_hashes.size());
    // Without this, a table holding no scripts and no hashes would pass.
    EXPECT_GT(scripts, 0u);
}

// The hashes follow the fixed script sources in the order given. The whole string is compared, so
// a change to any directive has to be made here as well.
TEST(Config, ContentSecurityPolicy) {
    EXPECT_EQ(content_security_policy({"'sha256-A'", "'sha256-B'"}),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A' 'sha256-B'; "
              "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
              "connect-src 'self'; worker-src 'self' blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
              "form-action 'none'");
}

// Each side is fitted separately. For 1600 × 860 the width stays at 1400 and the height drops from
// 900 to 860, still above the minimum of 600. At 700 × 450 the minimums shrink too, as they would
// otherwise exceed the area. The flag is set once a side had to give way, so an exact fit leaves
// it false.
TEST(Config, FirstWindowFitsTheWorkArea) {
    const WindowConfig window;  // 1400 × 900, at least 800 × 600
    struct Case {
        int area_width, area_height;
        WindowSizes want;
    };
    const Case cases[] = {
        // Room enough: the configured sizes as they are.
        {1920, 1080, {1400, 900, 800, 600, false}},
        {1400, 900, {1400, 900, 800, 600, false}},
        // Scale factor 2 on a 1400 × 900 screen: 700 × 450 logical pixels.
        {700, 450, {700, 450, 700, 450, true}},
        // A panel takes some height: the width stays, the height fits.
        {1600, 860, {1400, 860, 800, 600, true}},
        // No monitor known.
        {0, 0, {1400, 900, 800, 600, false}},
    };
    for (const auto& c : cases) {
        const WindowSizes got = fit_to_work_area(window, c.area_width, c.area_height);
        EXPECT_EQ(got.width, c.want.width) << c.area_width << "x" << c.area_height;
        EXPECT_EQ(got.height, c.want.height) << c.area_width << "x" << c.area_height;
        EXPECT_EQ(got.min_width, c.want.min_width) << c.area_width << "x" << c.area_height;
        EXPECT_EQ(got.min_height, c.want.min_height) << c.area_width << "x" << c.area_height;
        EXPECT_EQ(got.fills_area, c.want.fills_area) << c.area_width << "x" << c.area_height;
    }
}
