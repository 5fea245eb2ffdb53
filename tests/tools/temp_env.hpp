// Points TMPDIR at a scratch folder for the test, so that leftovers show.
#pragma once

#include "pdf/fixtures.hpp"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fixtures {

struct PrivateTmp {
    Scratch scratch;
    std::string old;
    bool had = false;
    PrivateTmp() {
        if (const char* t = std::getenv("TMPDIR")) {
            old = t;
            had = true;
        }
        ::setenv("TMPDIR", scratch.dir.c_str(), 1);
    }
    ~PrivateTmp() {
        if (had)
            ::setenv("TMPDIR", old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Work files and folders of the program ("vellumo_...") left in the
    // temporary folder.
    std::size_t leftovers() const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(scratch.dir))
            if (e.path().filename().string().rfind("vellumo_", 0) == 0) ++n;
        return n;
    }
};

// Ghostscript processes that are children of this test.
inline std::size_t ghostscripts_left() {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (line.substr(open + 1, close - open - 1) == "gs" && parent == ::getpid() && state != 'Z') ++n;
    }
    return n;
}

}  // namespace fixtures
