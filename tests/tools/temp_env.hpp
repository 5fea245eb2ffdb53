// Points TMPDIR at a scratch folder for the test, so that leftovers show.
#pragma once

#include "pdf/fixtures.hpp"

#include <cstdlib>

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

}  // namespace fixtures
