// Turns the web build folder into the program's embedded asset table: every file
// compressed into one Brotli stream, all streams concatenated into one blob that
// an assembler file includes, and a C++ index of paths, offsets, sizes, content
// types and the SHA-256 source expressions of the script assets.
//
// Usage: vellumo-embed-assets DIST_DIR OUT_DIR
// Writes OUT_DIR/assets.bin, OUT_DIR/assets_blob.S and OUT_DIR/assets_index.cpp,
// each only when its content changed, so an unchanged web build rebuilds nothing.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string path;  // "/index.html"
    std::string content;
    std::string compressed;
    std::string content_type;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_if_changed(const fs::path& p, const std::string& data) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) == data.size() && read_file(p) == data) return;
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p);
}

std::string content_type_for(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
    };
    for (const auto& [ext, type] : types) {
        const std::string e = ext;
        if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return type;
    }
    return "application/octet-stream";
}

std::string brotli(const std::string& in) {
    std::string out(BrotliEncoderMaxCompressedSize(in.size()) + 64, '\0');
    size_t out_size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                               reinterpret_cast<const uint8_t*>(in.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("Brotli compression failed");
    out.resize(out_size);
    return out;
}

std::string sha256_source(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    unsigned char b64[128];
    const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

std::string c_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::cerr << "usage: vellumo-embed-assets DIST_DIR OUT_DIR\n";
        return 2;
    }
    const fs::path dist = argv[1];
    const fs::path out_dir = argv[2];
    if (!fs::is_regular_file(dist / "index.html"))
        throw std::runtime_error(dist.string() + " holds no index.html: build the web interface first");
    fs::create_directories(out_dir);

    std::vector<Asset> assets;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        Asset a;
        a.path = "/" + fs::relative(entry.path(), dist).generic_string();
        a.content = read_file(entry.path());
        a.content_type = content_type_for(a.path);
        assets.push_back(std::move(a));
    }
    std::sort(assets.begin(), assets.end(), [](const Asset& x, const Asset& y) { return x.path < y.path; });

    // Maximum quality is slow on megabytes of script: compress in parallel.
    {
        std::vector<std::jthread> workers;
        std::atomic<size_t> next{0};
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            workers.emplace_back([&] {
                for (size_t k; (k = next++) < assets.size();) assets[k].compressed = brotli(assets[k].content);
            });
    }

    std::string blob;
    std::ostringstream index;
    index << "// Generated by vellumo-embed-assets from the web build. Do not edit.\n"
          << "#include \"shell/asset_table.hpp\"\n\n"
          << "extern \"C\" const unsigned char vellumo_assets_blob[];\n\n"
          << "namespace vellumo::shell {\nnamespace {\n"
          << "const AssetEntry kEntries[] = {\n";
    std::vector<std::string> hashes;
    for (const auto& a : assets) {
        index << "    {" << c_string(a.path) << ", " << blob.size() << "u, " << a.compressed.size() << "u, "
              << a.content.size() << "u, " << c_string(a.content_type) << "},\n";
        blob += a.compressed;
        if (ends_with(a.path, ".js") || ends_with(a.path, ".mjs")) hashes.push_back(sha256_source(a.content));
    }
    index << "};\n";
    index << "const char* const kScriptHashes[] = {\n";
    for (const auto& h : hashes) index << "    " << c_string(h) << ",\n";
    if (hashes.empty()) index << "    nullptr,\n";
    index << "};\n}  // namespace\n\n"
          << "AssetTable embedded_assets() {\n"
          << "    return AssetTable{std::span<const AssetEntry>(kEntries), vellumo_assets_blob,\n"
          << "                      std::span<const char* const>(kScriptHashes, " << hashes.size() << "u)};\n"
          << "}\n}  // namespace vellumo::shell\n";

    const fs::path bin = fs::absolute(out_dir / "assets.bin");
    write_if_changed(bin, blob);
    write_if_changed(out_dir / "assets_index.cpp", index.str());
    std::ostringstream asm_file;
    asm_file << "    .section .rodata\n    .global vellumo_assets_blob\n    .balign 16\n"
             << "vellumo_assets_blob:\n    .incbin " << c_string(bin.string()) << "\n    .byte 0\n"
             << "    .section .note.GNU-stack,\"\",@progbits\n";
    write_if_changed(out_dir / "assets_blob.S", asm_file.str());
    return 0;
} catch (const std::exception& e) {
    std::cerr << "vellumo-embed-assets: " << e.what() << "\n";
    return 1;
}
