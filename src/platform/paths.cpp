/*
 * Chooses the program's folders from environment variables, each with a fallback; it only builds
 * paths and creates nothing on the disk.
 */
#include "platform/paths.hpp"

#include <cstdlib>

namespace vellumo::platform {

namespace {

// Unset, empty and relative values all count as absent, so no result depends on the working
// directory.
std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    std::filesystem::path p(v);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir() {
    if (auto d = absolute_env("XDG_DATA_HOME")) return *d / "vellumo";
    if (auto h = absolute_env("HOME")) return *h / ".local" / "share" / "vellumo";
    return std::nullopt;
}

std::optional<std::filesystem::path> instance_dir() {
    if (auto r = absolute_env("XDG_RUNTIME_DIR")) return *r / "vellumo";
    return app_data_dir();
}

std::filesystem::path temp_dir() {
    if (auto t = absolute_env("TMPDIR")) return *t;
    return "/tmp";
}

}  // namespace vellumo::platform
