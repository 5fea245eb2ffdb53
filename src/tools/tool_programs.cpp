/*
 * Builds the list of places where a bundled program may lie, from the running executable's path,
 * and answers the first that exists, or the bare name when none does.
 */
#include "tools/tool_programs.hpp"

#include "platform/text.hpp"

#include <sys/stat.h>
#include <system_error>

namespace vellumo::tools {

std::vector<std::filesystem::path> resource_dirs(const std::filesystem::path& executable, const std::string& name) {
    const std::filesystem::path e = executable.parent_path();
    // A bare file name such as vellumo has an empty parent path and so no candidates.
    if (e.empty()) return {};
    std::vector<std::filesystem::path> out{e / "binaries" / name, e / "resources" / "binaries" / name};
    // The root folder is its own parent path; it has no parent folder.
    if (e.has_relative_path()) out.push_back(e.parent_path() / "Resources" / "binaries" / name);
    out.push_back(e / name);
    return out;
}

std::vector<std::filesystem::path> resource_dirs(const std::string& name) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return resource_dirs(exe, name);
}

std::string first_existing(const std::vector<std::filesystem::path>& candidates, const std::string& name) {
    for (const auto& c : candidates) {
        struct stat st {};
        // stat follows symbolic links, so a link whose target is missing is passed over like a
        // missing file.
        if (::stat(c.c_str(), &st) == 0) return platform::lossy_utf8(c.string());
    }
    return name;
}

std::string find_tool_program(const std::string& name) {
    return first_existing(resource_dirs(name), name);
}

}  // namespace vellumo::tools
