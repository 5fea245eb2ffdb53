// Shared helpers of the library, markup and engine tests: scratch folders, shell
// commands, and PDFs made by real tools.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vellumo::share::test {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() {
        char tmpl[] = "/tmp/vellumo-library-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::chmod(dir_.c_str(), 0755);  // a child dropped to nobody reads it too
    }
    ~Scratch() {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(dir_, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; its standard output, or a failure of the test.
inline std::string sh(const std::string& cmd) {
    FILE* p = ::popen(("set -e; " + cmd).c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "popen failed: " << cmd;
        return {};
    }
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int rc = ::pclose(p);
    if (rc != 0) ADD_FAILURE() << "command failed (" << rc << "): " << cmd;
    return out;
}

// A PDF made by qpdf --empty at `path` (folders made).
inline void qpdf_empty(const fs::path& path) {
    fs::create_directories(path.parent_path());
    sh("qpdf --empty " + quote(path.string()));
}

// A one-page PDF drawn by Ghostscript with `text` on it.
inline void gs_pdf(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    sh("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -o " + quote(path.string()) +
       " -c '/Helvetica findfont 20 scalefont setfont 72 700 moveto (" + text + ") show showpage'");
}

inline std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vellumo::share::test
