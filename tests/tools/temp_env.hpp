// Points TMPDIR at a scratch folder for the test, so that leftovers show.
#pragma once

#include "pdf/fixtures.hpp"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The parent of a process and its name, from /proc; 0 and "" when gone.
inline std::pair<pid_t, std::string> parent_and_name(pid_t pid, char* state = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return {0, ""};
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) return {0, ""};
    std::istringstream rest(line.substr(close + 2));
    char s = 0;
    pid_t parent = 0;
    rest >> s >> parent;
    if (state) *state = s;
    return {parent, line.substr(open + 1, close - open - 1)};
}

// The live processes (zombies not counted) whose command line holds `text`.
inline std::vector<pid_t> processes_naming(const std::string& text) {
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline;
        try {
            std::ifstream in(e.path() / "cmdline", std::ios::binary);
            cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;  // it ended while it was read (ESRCH)
        }
        char state = 0;
        parent_and_name(std::stoi(name), &state);
        if (cmdline.find(text) != std::string::npos && state != 'Z' && state != 0) found.push_back(std::stoi(name));
    }
    return found;
}

// Ghostscript processes that this test started: its children's or, below the
// supervisor that runs each program, its grandchildren.
inline std::size_t ghostscripts_left() {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        const auto [parent, program] = parent_and_name(std::stoi(name), &state);
        if (program != "gs" || state == 'Z') continue;
        if (parent == ::getpid() || parent_and_name(parent).first == ::getpid()) ++n;
    }
    return n;
}

// Every live process below this one (zombies not counted), with its name.
inline std::set<std::pair<pid_t, std::string>> descendants() {
    std::map<pid_t, std::pair<pid_t, std::string>> seen;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        auto found = parent_and_name(std::stoi(name), &state);
        if (state != 'Z' && state != 0) seen[std::stoi(name)] = std::move(found);
    }
    std::set<std::pair<pid_t, std::string>> out;
    for (const auto& [pid, entry] : seen)
        for (pid_t p = entry.first; p > 1; p = seen.count(p) ? seen[p].first : 0)
            if (p == ::getpid()) {
                out.emplace(pid, entry.second);
                break;
            }
    return out;
}

}  // namespace fixtures
