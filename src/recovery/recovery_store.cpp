/*
 * Keeps recovery copies of documents in one folder per session, and lets a later session list,
 * read and discard what ended sessions left behind. A Session marks its folder as live with a
 * flock and a heartbeat file that its thread rewrites; folder_is_alive reads these marks, and
 * other sessions' folders are listed, read or discarded only when it finds them dead. Writes share
 * write_mutex_, while close_and_remove takes it alone before deleting the folder. The commands
 * reach the Session through the process-wide pointer current.
 */
#include "recovery/recovery_store.hpp"

#include "app/json.hpp"

#include "platform/atomic_file.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace vellumo::recovery {

namespace fs = std::filesystem;
using app::CommandError;

namespace {

std::string system_text(int err) {
    return std::generic_category().message(err);
}

using platform::Fd;

[[noreturn]] void fail(int err) {
    throw std::system_error(err, std::generic_category());
}

// The recovery root, opened without following a link and only when it is ours:
// every later step works relative to it (openat, unlinkat, renameat), so a
// link put in its place or inside it is never followed. Invalid (errno set)
// otherwise.
Fd open_root(const fs::path& root) {
    // O_NOFOLLOW covers only the last part of the path; links in the parent folders are still
    // followed.
    Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fd();
    if (st.st_uid != ::geteuid()) {
        errno = EPERM;
        return Fd();
    }
    return fd;
}

// A folder inside an open folder, not through a link.
Fd open_dir_at(int at, const std::string& name) {
    return Fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A link to a folder does not count as a folder here, since the link itself is examined.
bool is_real_dir_at(int at, const std::string& name) {
    struct stat st {};
    return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_at(int at, const std::string& name) {
    struct stat st {};
    return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The names in an open folder, in listing order; none when it cannot be listed.
std::optional<std::vector<std::string>> names_in(int dir) {
    // closedir closes the descriptor it was given, so the listing works on a duplicate and the
    // caller keeps its own. The two share one read position, hence the rewind before reading;
    // without it a second listing of the same folder would come out empty.
    const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::nullopt;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(d);
    // The names are collected in full first, so callers may remove entries while they go through
    // them.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    return names;
}

// "a.pdf" gives "pdf", ".pdf" gives nothing, and "a.pdf.tmp" gives "tmp", so an unfinished write
// is not taken for a copy.
std::string_view extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// Removes an entry of an open folder: a file, a link (never what it points
// to) or a folder with its contents (to a few levels: session folders hold
// only files).
void remove_tree_at(int at, const std::string& name, int depth = 0) {
    // Works as far as it can and reports nothing: an entry that is missing or cannot be removed is
    // passed over.
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(at, name.c_str(), 0);
        return;
    }
    // Folders at depths 0 to 7 are emptied before their removal; one at depth 8 goes only if it is
    // already empty, because AT_REMOVEDIR refuses a folder with contents.
    if (depth < 8) {
        if (Fd d = open_dir_at(at, name))
            if (auto names = names_in(d.get()))
                for (const auto& n : *names) remove_tree_at(d.get(), n, depth + 1);
    }
    ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

// Makes the root (and its parents) and the session folder, private, and
// answers the session folder opened. Throws std::system_error.
Fd make_private_folder(const fs::path& root, const std::string& id) {
    // The error code is not looked at, because a missing parent makes the mkdir below fail and
    // report it.
    std::error_code ec;
    const fs::path parent = root.parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // An existing folder is fine: this runs again for every heartbeat and write, and so brings
    // back a folder that was deleted meanwhile. A link at this name also gives EEXIST, but
    // open_root then refuses it.
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
    Fd r = open_root(root);
    // A refused link is reported as "not a directory" instead of as too many links.
    if (!r) fail(errno == ELOOP ? ENOTDIR : errno);
    if (::mkdirat(r.get(), id.c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
    Fd folder = open_dir_at(r.get(), id);
    if (!folder) fail(errno == ELOOP ? ENOTDIR : errno);
    // A folder that existed before may be open to others: 0755 & 077 leaves 055, so it is set to
    // 0700.
    for (int fd : {r.get(), folder.get()}) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0700);
    }
    return folder;
}

// Writes through "{name}.tmp" beside the target, created afresh (O_EXCL: a
// file or link planted at that name is removed, never written through); its
// own temporary name for each file, so the bytes and the state of one document
// never share one.
void write_atomic(int folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string temp = name + ".tmp";
    try {
        Fd fd;
        // The first attempt may meet a leftover temporary file and removes it; a name that exists
        // again at the second attempt is an error.
        for (int attempt = 0; attempt < 2 && !fd; ++attempt) {
            fd = Fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!fd && errno == EEXIST && attempt == 0)
                ::unlinkat(folder, temp.c_str(), 0);
            else if (!fd)
                fail(errno);
        }
        platform::write_all(fd.get(), bytes);
        // The bytes must be on disk before the rename. In the other order a crash could leave the
        // final name pointing at a file without its contents, with the old copy already gone.
        if (::fsync(fd.get()) != 0) fail(errno);
        // release hands the descriptor over, so that the result of close can be checked and Fd
        // does not close it a second time.
        if (::close(fd.release()) != 0) fail(errno);
        // The rename replaces the old file in one step: a reader finds either the old copy or the
        // whole new one.
        if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) fail(errno);
    } catch (const std::system_error& e) {
        ::unlinkat(folder, temp.c_str(), 0);
        throw CommandError(vellumo::format("Could not write recovery copy: {}", e.code().message()));
    }
}

// A regular file of an open folder, not through a link.
app::Bytes read_copy(int folder, const std::string& name) {
    try {
        // O_NONBLOCK keeps the open from hanging on a named pipe with no writer; the type check
        // below then turns the pipe away.
        Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
        if (!fd) fail(errno);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) fail(errno);
        if (!S_ISREG(st.st_mode)) fail(EINVAL);
        app::Bytes out;
        std::uint8_t buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            if (n == 0) break;
            // Checked before the block is added, so the result never grows beyond kMaxFileBytes,
            // even if the file grows while it is read.
            if (out.size() + static_cast<std::size_t>(n) > platform::kMaxFileBytes) fail(EFBIG);
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Could not read recovery copy: {}", e.code().message()));
    }
}

// The lock decides when it can be tested; the heartbeat is asked only when the lock file is
// missing, is not a regular file or cannot be locked for another reason than a holder. flock
// belongs to the open file, so a session's own folder also appears alive when tested from within
// the same process.
bool folder_is_alive(int folder, std::uint64_t now) {
    Fd lock(::openat(folder, "lock", O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (lock) {
        struct stat st {};
        if (::fstat(lock.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return false;  // the owner is gone; closing releases it
            if (errno == EWOULDBLOCK) return true;
        }
    }
    std::string text;
    try {
        const auto b = read_copy(folder, "heartbeat");
        text.assign(b.begin(), b.end());
    } catch (const std::exception&) {
        return false;
    }
    const auto beat = parse_heartbeat(text);
    if (!beat) return false;
    // A beat ahead of the clock counts as age 0; with now = 1000 and a beat of 1005 the unsigned
    // subtraction would wrap to a huge age.
    const std::uint64_t age = *beat > now ? 0 : now - *beat;
    return age < kStaleAfterSeconds;
}

// Runs before an id becomes part of a file name: with only letters, digits and hyphens allowed, it
// cannot hold "/" or "..".
void check_id(const std::string& id) {
    if (!valid_recovery_id(id)) throw CommandError(kInvalidId);
}

// Guards the pointer current, not the Session behind it, which has mutexes of its own.
std::shared_mutex current_mutex;
std::shared_ptr<Session> current;

}  // namespace

bool valid_recovery_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Accepts surrounding white space and one leading "+", then digits only; a sign alone, an empty
// text or a value beyond 64 bits gives none.
std::optional<std::uint64_t> parse_heartbeat(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With v = 1844674407370955161 the digit 5 still
        // fits and gives UINT64_MAX, while 6 lowers the limit to 1844674407370955160 and is
        // refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Wall-clock time, because the value is compared by other processes and after a restart; a clock
// set before 1970 gives 0.
std::uint64_t now_seconds() {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t).count();
    return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

bool session_is_alive(const fs::path& folder, std::uint64_t now) {
    Fd d(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return d && folder_is_alive(d.get(), now);
}

Session::Session(fs::path root, std::chrono::milliseconds beat)
    : root_(std::move(root)), id_(platform::random_uuid_v4()), interval_(beat) {
    // The first beat creates the folder and its heartbeat before the lock is tried, so the session
    // also counts as alive without a lock. The parameter beat hides the method, hence this->.
    this->beat();
    int fd = -1;
    // A session that cannot get its lock file still works and relies on the heartbeat alone.
    try {
        Fd folder = make_private_folder(root_, id_);
        fd = ::openat(folder.get(), "lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } catch (const std::exception&) {
    }
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            lock_fd_ = fd;
        else
            ::close(fd);
    }
    heartbeat_ = std::thread([this] {
        std::unique_lock lk(beat_mutex_);
        // wait_for answers false when the interval has passed, which leads to a beat, and true as
        // soon as stopping_ is set, which ends the thread.
        while (!beat_cv_.wait_for(lk, interval_, [this] { return stopping_; })) {
            // The mutex is free during the disk work, so stopping_ can be set while a beat is
            // being written.
            lk.unlock();
            this->beat();
            lk.lock();
        }
    });
}

// Leaves the folder and its copies in place: with the lock closed, a later session finds them as
// those of an ended one. Only close_and_remove deletes them.
Session::~Session() {
    {
        std::lock_guard lk(beat_mutex_);
        stopping_ = true;
    }
    beat_cv_.notify_all();
    if (heartbeat_.joinable()) heartbeat_.join();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

// The heartbeat thread must have ended before the folder is removed, because a late beat would
// create it again.
void Session::close_and_remove() {
    {
        std::lock_guard lk(beat_mutex_);
        stopping_ = true;
    }
    beat_cv_.notify_all();
    if (heartbeat_.joinable()) heartbeat_.join();
    // Waits for writes in progress; those that come later see closed_ and fail instead of making
    // the folder anew.
    std::unique_lock writes(write_mutex_);
    closed_ = true;
    if (Fd r = open_root(root_)) remove_tree_at(r.get(), id_);
}

void Session::beat() const {
    try {
        const Fd folder = make_private_folder(root_, id_);
        const std::string text = std::to_string(now_seconds());
        write_atomic(folder.get(), "heartbeat",
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const std::exception&) {
        // A missed beat is not an error: the lock still marks the session alive.
    }
}

platform::Fd Session::ensure_folder() const {
    try {
        return make_private_folder(root_, id_);
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Could not create recovery folder: {}", e.code().message()));
    }
}

// Tidies the root: removes entries that are not folders, and folders of ended sessions that hold
// no ".pdf". A state file without its document cannot be restored, so it does not keep a folder.
void Session::scan() const {
    const Fd root = open_root(root_);
    if (!root) return;
    const auto names = names_in(root.get());
    if (!names) return;
    for (const auto& raw : *names) {
        if (platform::lossy_utf8(raw) == id_) continue;
        const Fd entry = is_real_dir_at(root.get(), raw) ? open_dir_at(root.get(), raw) : Fd();
        if (!entry) {
            // Nothing but session folders belongs here; a link goes, never what it names.
            remove_tree_at(root.get(), raw);
            continue;
        }
        // A live session may not have written a copy yet, so its folder stays even when it holds
        // none.
        if (folder_is_alive(entry.get(), now_seconds())) continue;
        const auto items = names_in(entry.get());
        const bool has_copy = items && std::any_of(items->begin(), items->end(),
                                                   [](const std::string& n) { return extension_of(n) == "pdf"; });
        if (!has_copy) remove_tree_at(root.get(), raw);
    }
}

std::vector<RecoveryEntry> Session::list() const {
    // Tidies first, so that folders with nothing to recover are not gone through below.
    scan();
    const std::uint64_t now = now_seconds();
    std::vector<RecoveryEntry> out;
    const Fd root = open_root(root_);
    if (!root) return out;
    const auto names = names_in(root.get());
    if (!names) return out;
    for (const auto& raw : *names) {
        // The session name comes back later as an argument to the read and discard commands, which
        // refuse an invalid id.
        if (raw == id_ || !valid_recovery_id(raw)) continue;
        const Fd entry = open_dir_at(root.get(), raw);
        if (!entry || folder_is_alive(entry.get(), now)) continue;
        const auto items = names_in(entry.get());
        if (!items) continue;
        for (const auto& item : *items) {
            if (extension_of(item) != "json" || !platform::is_valid_utf8(item)) continue;
            // Drops the five characters of ".json": "ab.json" leaves "ab".
            const std::string doc = item.substr(0, item.size() - 5);
            // Both halves must be there as regular files: the state describes the document, and
            // the ".pdf" holds its bytes.
            if (!is_regular_at(entry.get(), doc + ".pdf") || !is_regular_at(entry.get(), item)) continue;
            app::Json state;
            try {
                const auto bytes = read_copy(entry.get(), item);
                state = app::parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            } catch (const std::exception&) {
                // One unreadable or malformed state hides only its own entry, not the rest of the
                // list.
                continue;
            }
            // These defaults stay for a field that is missing or of another type, so an incomplete
            // state is still offered for recovery.
            RecoveryEntry e{raw, doc, "Untitled.pdf", std::nullopt, 0};
            if (state.is_object()) {
                if (auto n = state.find("name"); n != state.end() && n->is_string()) e.name = n->get<std::string>();
                if (auto p = state.find("path"); p != state.end() && p->is_string()) e.path = p->get<std::string>();
                if (auto s = state.find("savedAt"); s != state.end() && s->is_number()) e.saved_at = s->get<double>();
            }
            out.push_back(std::move(e));
        }
    }
    // Newest first; entries with the same time keep their listing order, and those without a time,
    // at 0, come after the dated ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.saved_at > b.saved_at; });
    return out;
}

// Another session's folder, opened relative to the root; invalid when it is no folder of ours.
namespace {
Fd open_session(const fs::path& root, const std::string& session) {
    const Fd r = open_root(root);
    return r ? open_dir_at(r.get(), session) : Fd();
}
}  // namespace

void Session::refuse_live_session(const std::string& session) const {
    // The session's own folder is let through, since its lock and heartbeat would make it look
    // like one in use.
    if (session == id_) return;
    const Fd folder = open_session(root_, session);
    if (folder && folder_is_alive(folder.get(), now_seconds())) throw CommandError(kSessionInUse);
}

app::Bytes Session::read_data(const std::string& session, const std::string& doc) const {
    check_id(session);
    check_id(doc);
    refuse_live_session(session);
    const Fd folder = open_session(root_, session);
    // The reason is given as "no such file" whatever kept the folder from being opened.
    if (!folder) throw CommandError(vellumo::format("Could not read recovery copy: {}", system_text(ENOENT)));
    return read_copy(folder.get(), doc + ".pdf");
}

std::string Session::read_state(const std::string& session, const std::string& doc) const {
    check_id(session);
    check_id(doc);
    refuse_live_session(session);
    const Fd folder = open_session(root_, session);
    if (!folder) throw CommandError(vellumo::format("Could not read recovery copy: {}", system_text(ENOENT)));
    const auto bytes = read_copy(folder.get(), doc + ".json");
    std::string text(bytes.begin(), bytes.end());
    // The text goes on into a JSON reply, which has to be valid UTF-8.
    if (!platform::is_valid_utf8(text))
        throw CommandError("Could not read recovery copy: the state is not valid UTF-8");
    return text;
}

void Session::write_state(const std::string& doc, std::string_view state) {
    // Shared, so writes of several documents can run side by side; only close_and_remove keeps
    // them out.
    std::shared_lock writes(write_mutex_);
    // Must come before ensure_folder, which would otherwise create the removed folder again.
    if (closed_) throw CommandError(kNotAvailable);
    const Fd folder = ensure_folder();
    check_id(doc);
    write_atomic(folder.get(), doc + ".json",
                 std::span(reinterpret_cast<const std::uint8_t*>(state.data()), state.size()));
}

void Session::write_data(const std::string& doc, std::span<const std::uint8_t> bytes) {
    std::shared_lock writes(write_mutex_);
    if (closed_) throw CommandError(kNotAvailable);
    const Fd folder = ensure_folder();
    check_id(doc);
    write_atomic(folder.get(), doc + ".pdf", bytes);
}

// Missing files are no error, so a repeated call does no harm. It does not ask whether the session
// is alive; discard does that before calling it.
void Session::remove_files(const std::string& session, const std::string& doc) const {
    check_id(session);
    check_id(doc);
    const Fd folder = open_session(root_, session);
    if (!folder) return;
    ::unlinkat(folder.get(), (doc + ".pdf").c_str(), 0);
    ::unlinkat(folder.get(), (doc + ".json").c_str(), 0);
}

void Session::remove(const std::string& doc) const {
    remove_files(id_, doc);
}

void Session::discard(const std::string& session, const std::string& doc) const {
    check_id(session);
    check_id(doc);
    refuse_live_session(session);
    remove_files(session, doc);
    // Removes the session's folder as well when that was its last document.
    scan();
}

void start_recovery_session(const fs::path& root) {
    // Built before the lock is taken, because the constructor writes to disk and starts a thread;
    // readers of current do not wait for that.
    auto session = std::make_shared<Session>(root);
    std::unique_lock lock(current_mutex);
    current = std::move(session);
}

void end_recovery_session() {
    std::shared_ptr<Session> session;
    {
        std::unique_lock lock(current_mutex);
        // Taken out under the lock but closed after it: closing waits for the heartbeat thread and
        // for running writes. A command that still holds the pointer can finish, and a write it
        // begins later fails with kNotAvailable.
        session.swap(current);
    }
    if (session) session->close_and_remove();
}

// The returned copy shares ownership, so the Session outlives the command that uses it, even if
// the session is ended meanwhile.
std::shared_ptr<Session> current_session() {
    std::shared_lock lock(current_mutex);
    return current;
}

namespace {

std::shared_ptr<Session> required_session() {
    auto s = current_session();
    if (!s) throw CommandError(kNotAvailable);
    return s;
}

app::Json entry_json(const RecoveryEntry& e) {
    return {{"session", e.session},
            {"doc_id", e.doc_id},
            {"name", e.name},
            {"path", e.path ? app::Json(*e.path) : app::Json(nullptr)},
            {"saved_at", e.saved_at}};
}

}  // namespace

// Each handler works in two steps: the outer function takes the arguments from the request, and
// the function it returns does the work with its own copies of them.
void register_recovery_commands(app::CommandTable& table) {
    using app::Args;
    using app::Reply;
    using app::RunMode;
    table.add("recovery_list", RunMode::AtOnce, [](Args&) {
        return [] {
            app::Json list = app::Json::array();
            // Without a session the list is empty; the other commands fail with kNotAvailable
            // instead.
            if (auto s = current_session())
                for (const auto& e : s->list()) list.push_back(entry_json(e));
            return Reply::json(std::move(list));
        };
    });
    table.add("recovery_read_state", RunMode::AtOnce, [](Args& a) {
        return [session = a.text("session"), doc = a.text("docId")] {
            return Reply::json(required_session()->read_state(session, doc));
        };
    });
    table.add("recovery_read_data", RunMode::AtOnce, [](Args& a) {
        return [session = a.text("session"), doc = a.text("docId")] {
            return Reply::binary(required_session()->read_data(session, doc));
        };
    });
    table.add("recovery_discard", RunMode::AtOnce, [](Args& a) {
        return [session = a.text("session"), doc = a.text("docId")] {
            required_session()->discard(session, doc);
            return Reply::null();
        };
    });
    table.add("recovery_remove", RunMode::AtOnce, [](Args& a) {
        return [doc = a.text("docId")] {
            required_session()->remove(doc);
            return Reply::null();
        };
    });
    table.add("recovery_write_state", RunMode::AtOnce, [](Args& a) {
        return [doc = a.text("docId"), state = a.text("state")] {
            required_session()->write_state(doc, state);
            return Reply::null();
        };
    });
    // The Base64 is decoded in the task; the write runs on the blocking pool.
    table.add("recovery_write_data", RunMode::Pool, [](Args& a) {
        auto doc = a.text("docId");
        auto data = a.document("data");
        // Taken here and not inside the task as in the other commands: a missing session fails
        // before the data is decoded, and the write goes to the session that was current at this
        // point.
        auto session = required_session();
        app::SharedBytes bytes = std::move(data).view(true);
        return [session, doc = std::move(doc), bytes = std::move(bytes)] {
            session->write_data(doc, bytes);
            return Reply::null();
        };
    });
}

}  // namespace vellumo::recovery
