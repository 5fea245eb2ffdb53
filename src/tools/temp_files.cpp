/*
 * Makes private work folders, writes files into them and clears away those that earlier runs left
 * behind. The two sides meet in the folder's name and its lock: creation locks a folder under a
 * passing name and only then renames it, while the cleaner considers only final names and takes a
 * folder only if it can get the lock itself. That order must hold, or a cleaner starting in
 * between could delete a folder in use. The lock lasts as long as the TempFolder that holds its
 * descriptor.
 */
#include "tools/temp_files.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/random.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <system_error>

namespace vellumo::tools {

namespace {

constexpr std::string_view kPrefix = "vellumo_";
// The hyphen matters: this does not begin with "vellumo_", so kind_of answers Other and the
// cleaner leaves a folder not yet locked alone.
constexpr std::string_view kNewPrefix = "vellumo-new-";

[[noreturn]] void throw_errno(int e) {
    throw std::system_error(e, std::generic_category());
}

// True for an empty text, so callers check the length themselves. The unsigned char keeps bytes
// above 127 from reaching the classifier as negative values, which it does not allow.
bool all_of(std::string_view s, int (*is)(int)) {
    return std::all_of(s.begin(), s.end(), [is](unsigned char c) { return is(c) != 0; });
}

// Other is never touched; Locked is a leftover as soon as its lock is free; Unlocked must also be
// old enough.
enum class Kind { Other, Locked, Unlocked };

bool is_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// "vellumo_{pid}_XXXXXX" and the conversions' "vellumo_convert_{uuid}" and
// "vellumo_text_{uuid}", the names of locked folders; "vellumo_XXXXXX", that
// of an earlier version's folder, never locked.
Kind kind_of(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return Kind::Other;
    name.remove_prefix(kPrefix.size());
    // These names carry no process number, so the pattern further down would refuse them; a work
    // name without a proper UUID is settled here as Other.
    for (std::string_view work : {"convert_", "text_"})
        if (name.substr(0, work.size()) == work) return is_uuid(name.substr(work.size())) ? Kind::Locked : Kind::Other;
    if (name.size() == 6 && all_of(name, std::isalnum)) return Kind::Unlocked;
    // "vellumo_4711_a1B2c3" leaves "4711_a1B2c3": the underscore is at 4, the digits before it and
    // the six characters after it fit, so it is Locked. The number is checked for its form only;
    // the lock tells whether the owner lives.
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos || underscore == 0 || underscore > 10) return Kind::Other;
    const std::string_view pid = name.substr(0, underscore), random = name.substr(underscore + 1);
    return all_of(pid, std::isdigit) && random.size() == 6 && all_of(random, std::isalnum) ? Kind::Locked : Kind::Other;
}

}  // namespace

TempFolder TempFolder::create() {
    return create_in(platform::temp_dir());
}

namespace {

// Makes a folder under the name the cleaner passes over, locks it and renames
// it to `final_path`; answers the lock, or none with the error in `e`.
platform::Fd make_locked(const std::filesystem::path& base,
                         const std::function<std::filesystem::path(std::string_view)>& final_path,
                         std::filesystem::path& made, int& e) {
    std::string pattern = (base / (std::string(kNewPrefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen letters into the pattern itself. A failure here is thrown at once,
    // while later ones go back in `e`, where create_in can try again.
    if (!::mkdtemp(pattern.data())) throw_errno(errno);
    // Close-on-exec keeps the descriptor, and the lock with it, out of the programs started later;
    // one that outlived this process would otherwise keep the folder locked.
    platform::Fd lock(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    e = lock ? 0 : errno;
    if (!e && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) e = errno;
    made = final_path(std::string_view(pattern).substr(pattern.size() - 6));
    // A plain rename could replace an existing empty folder; with this flag a taken name fails
    // with EEXIST. The lock belongs to the folder and not to its name, so it survives the rename.
    if (!e && ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, made.c_str(), RENAME_NOREPLACE) != 0) e = errno;
    // Each step above runs only while `e` is 0, so it holds the first error. On failure the folder
    // is still empty and under its passing name, so rmdir is enough.
    if (!e) return lock;
    ::rmdir(pattern.c_str());
    return {};
}

}  // namespace

TempFolder TempFolder::create_as(const std::filesystem::path& where, const std::string& name) {
    // An absolute path still leads to the folder if the working directory changes before it is
    // removed.
    const std::filesystem::path base = std::filesystem::absolute(where);
    std::filesystem::path made;
    int e = 0;
    platform::Fd lock = make_locked(
        base, [&](std::string_view) { return base / name; }, made, e);
    // No second try: the name is fixed, so a taken one would be taken again.
    if (e) throw_errno(e);
    return TempFolder(std::move(made), std::move(lock));
}

TempFolder TempFolder::create_in(const std::filesystem::path& where) {
    const std::filesystem::path base = std::filesystem::absolute(where);
    const std::string prefix = std::string(kPrefix) + std::to_string(::getpid()) + "_";
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path made;
        int e = 0;
        platform::Fd lock = make_locked(
            base, [&](std::string_view random) { return base / (prefix + std::string(random)); }, made, e);
        if (!e) return TempFolder(std::move(made), std::move(lock));
        // Only a taken name is worth another try, as each round draws new letters. Attempts 0 to
        // 16 make 17 tries before EEXIST is thrown.
        if (e != EEXIST || attempt >= 16) throw_errno(e);
    }
}

TempFolder::~TempFolder() {
    // A moved-from folder has an empty path and removes nothing. The lock is a member and is
    // released after this body, so the folder stays locked while it is being emptied.
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::size_t remove_stale_temp_folders() {
    return remove_stale_temp_folders(platform::temp_dir());
}

std::size_t remove_stale_temp_folders(const std::filesystem::path& base, std::chrono::seconds unlocked_age) {
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(base, ec), end;
    // `ec` belongs to the listing alone: an unreadable base ends the loop at once with 0, while a
    // folder that cannot be removed reports elsewhere and does not stop the rest.
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        const Kind kind = kind_of(path.filename().string());
        if (kind == Kind::Other) continue;
        platform::Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dir) continue;  // gone, a link, not a folder
        struct stat st {};
        // Asked of the open descriptor, so the answers concern the very folder that gets locked.
        // The mask takes in the special bits too: the mode must be 0700 exactly.
        if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            (st.st_mode & 07777) != 0700)
            continue;
        // The descriptor keeps this lock until the round ends, so it covers the removal. A folder
        // this same process holds is refused as well, since flock treats separately opened
        // descriptors as rivals.
        if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its owner is running
        // A folder locked by its owner can only be seen once it is locked (it
        // is renamed to this name afterwards); one of the unlocked kind is from
        // a version that did not lock, and is taken only when old.
        const auto changed = std::chrono::seconds(st.st_mtime);
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
        // With the default of 24 hours, a folder changed 86,399 seconds ago stays and one changed
        // 86,400 seconds ago may go.
        if (kind == Kind::Unlocked && now - changed < unlocked_age) continue;
        // Still the folder that was checked (not swapped for another since).
        struct stat again {};
        if (::lstat(path.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) continue;
        std::error_code remove_failed;
        std::filesystem::remove_all(path, remove_failed);  // links inside are removed, not followed
        if (!remove_failed) ++removed;
    }
    return removed;
}

// Only composes the path; the file comes into being when write_new_file or a program creates it.
std::filesystem::path TempFolder::name(std::string_view prefix, std::string_view extension) const {
    return path_ / (std::string(prefix) + platform::random_uuid_v4() + std::string(extension));
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    platform::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw std::system_error(errno, std::generic_category());
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One call may write less than asked: if 8,192 of 10,000 bytes went out, the next round
        // sends the remaining 1,808. An interrupted call wrote nothing and is simply repeated.
        const ssize_t w = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        done += static_cast<std::size_t>(w);
    }
    // Closed by hand because some write errors appear only now and a destructor could not report
    // them; releasing it first prevents a second close.
    if (::close(fd.release()) != 0) throw std::system_error(errno, std::generic_category());
}

std::vector<std::pair<std::string, std::string>> temp_environment(const std::filesystem::path& folder) {
    return {{"TMPDIR", folder.string()}, {"TEMP", folder.string()}, {"TMP", folder.string()}};
}

std::string failure_text(const std::exception& e) {
    // Filesystem errors derive from system_error too, so their paths, which what() may include,
    // stay out of the message.
    if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().message();
    return e.what();
}

}  // namespace vellumo::tools
