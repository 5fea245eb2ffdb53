// Locating the tool programs qpdf and Ghostscript (`gs`).
//
// A program is looked for beside the running executable first, so that a
// bundle can carry its own copy, then by its bare name on PATH. With E the
// folder of the executable (from /proc/self/exe), the candidates for name N are,
// in order:
//   1. E/binaries/N
//   2. E/resources/binaries/N
//   3. parent(E)/Resources/binaries/N   (only when E has a parent)
//   4. E/N
// The first that exists (any kind of entry) wins; otherwise the bare name N.
// Nothing is cached: every operation looks again. The lookup never fails; a
// missing program shows only when it is started.
//
// Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vellumo::tools {

inline constexpr const char* kQpdf = "qpdf";
inline constexpr const char* kGhostscript = "gs";

// The candidate list for `name`, for an executable at `executable` (a file
// path). Empty when the executable's path has no parent folder. Does not look
// at the file system.
std::vector<std::filesystem::path> resource_dirs(const std::filesystem::path& executable, const std::string& name);
// The same for the running executable; empty when its path cannot be had.
std::vector<std::filesystem::path> resource_dirs(const std::string& name);

// The first existing candidate of `candidates`, else `name` itself.
std::string first_existing(const std::vector<std::filesystem::path>& candidates, const std::string& name);

// The location of the tool program `name`: see above.
std::string find_tool_program(const std::string& name);

}  // namespace vellumo::tools
