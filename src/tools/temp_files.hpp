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
// While it lives the folder is locked (flock on the folder itself, held by
// this process only: the descriptor is closed in the programs it starts), so
// that remove_stale_temp_folders, at a later start, tells the folders of a
// run that ended without cleaning up (killed, say) from those of a running
// one. The folder is made under a name the cleaner passes over
// ("vellumo-new-XXXXXX"), locked, then renamed, so no folder of ours is ever
// seen unlocked while its owner lives.
//
// Any thread; nothing is shared.
#pragma once

#include "platform/files.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::tools {

class TempFolder {
public:
    // Makes "vellumo_{pid}_XXXXXX" in the system temporary folder (or in `base`).
    // Throws std::system_error (what() is the system's text) when it cannot.
    static TempFolder create();
    static TempFolder create_in(const std::filesystem::path& base);
    // Makes `base`/`name`, locked the same way; `name` is one that
    // remove_stale_temp_folders knows ("vellumo_convert_{uuid}", say).
    // Throws std::system_error (EEXIST when the name is taken).
    static TempFolder create_as(const std::filesystem::path& base, const std::string& name);

    TempFolder(TempFolder&& o) noexcept : path_(std::move(o.path_)), lock_(std::move(o.lock_)) { o.path_.clear(); }
    TempFolder& operator=(TempFolder&&) = delete;
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    // A fresh name inside the folder: prefix + random UUID + extension.
    std::filesystem::path name(std::string_view prefix, std::string_view extension) const;

private:
    TempFolder(std::filesystem::path p, platform::Fd lock) : path_(std::move(p)), lock_(std::move(lock)) {}
    std::filesystem::path path_;
    platform::Fd lock_;
};

// How old a folder without a lock (made before folders were locked) must be
// to be taken for a leftover.
inline constexpr std::chrono::hours kUnlockedFolderAge{24};

// Removes the leftover private folders of earlier runs from the system
// temporary folder (or `base`), and nothing else: a direct entry named
// "vellumo_{pid}_XXXXXX", "vellumo_convert_{uuid}" or "vellumo_text_{uuid}"
// (the document conversions') that is a real folder (not a link), owned by this
// user with mode 0700, and that nobody holds locked; one named "vellumo_XXXXXX"
// (an earlier version's, never locked) likewise, and only when it was last
// changed more than `unlocked_age` ago. A folder of
// another running instance is locked and left alone. Links inside are removed,
// never followed. Answers how many folders it removed; never fails.
std::size_t remove_stale_temp_folders();
std::size_t remove_stale_temp_folders(const std::filesystem::path& base,
                                      std::chrono::seconds unlocked_age = kUnlockedFolderAge);

// Creates the file (it must not exist yet) with mode 0600 and writes the bytes.
// Throws std::system_error with the system's text.
void write_new_file(const std::filesystem::path& path, std::string_view bytes);
inline void write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    write_new_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The variables that point a program's temporary files (TMPDIR, TEMP, TMP)
// at `folder`: one inside a work folder, so that a program killed with this
// one leaves nothing in the system temporary folder that the next start
// does not remove.
std::vector<std::pair<std::string, std::string>> temp_environment(const std::filesystem::path& folder);

// The system's text of a failure (std::system_error gives only the message).
std::string failure_text(const std::exception& e);

}  // namespace vellumo::tools
