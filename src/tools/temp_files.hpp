// Temporary work files handed to external programs.
//
// Each operation makes one private folder (mkdtemp, mode 0700) in the system
// temporary folder and keeps its work files inside it under the names the
// operation gives them: a prefix that names the work, a random version-4 UUID
// and the extension ("vellumo_repair_in_{uuid}.pdf"). Files are created with
// O_EXCL and mode 0600. The folder and everything in it is removed when the
// TempFolder object goes away, on every path, exceptions included; removal is
// best effort and silent.
//
// Any thread; nothing is shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::tools {

class TempFolder {
public:
    // Makes "vellumo_XXXXXX" in the system temporary folder. Throws
    // std::system_error (what() is the system's text) when it cannot.
    static TempFolder create();

    TempFolder(TempFolder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
    TempFolder& operator=(TempFolder&&) = delete;
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    // A fresh name inside the folder: prefix + random UUID + extension.
    std::filesystem::path name(std::string_view prefix, std::string_view extension) const;

private:
    explicit TempFolder(std::filesystem::path p) : path_(std::move(p)) {}
    std::filesystem::path path_;
};

// Creates the file (it must not exist yet) with mode 0600 and writes the bytes.
// Throws std::system_error with the system's text.
void write_new_file(const std::filesystem::path& path, std::string_view bytes);
inline void write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    write_new_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The system's text of a failure (std::system_error gives only the message).
std::string failure_text(const std::exception& e);

}  // namespace vellumo::tools
