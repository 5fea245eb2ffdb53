// The crash-recovery store: copies of documents with unsaved changes, kept on
// disk so that a run that ends without closing normally leaves its work for the
// next run to offer.
//
// Layout under the recovery root ("recovery" in the application data folder),
// folders 0700 and files 0600 (copies may be decrypted versions of protected
// documents):
//   {session}/lock          held with flock(LOCK_EX | LOCK_NB) for the run's life
//   {session}/heartbeat     whole seconds since 1970, rewritten every 20 s
//   {session}/{doc}.pdf     the document's bytes
//   {session}/{doc}.json    the document's state text, byte for byte
// Every file is written through its own temporary name beside it ("{name}.tmp",
// created exclusively), flushed and renamed into place.
//
// A session folder is alive while its lock is held by another open file (its
// run is running); when the lock cannot be tested, while its heartbeat is less
// than 90 s old. Folders that are not alive are abandoned: their copies are
// offered, and they are removed once they hold no ".pdf" file. Nothing is ever
// followed through a link: the root is opened with O_NOFOLLOW | O_DIRECTORY
// (a root that is a link, or another user's, is refused: nothing is listed,
// removed or written) and everything below is reached relative to it
// (openat, unlinkat, renameat); links in the root are removed as links and
// never listed.
//
// Error texts:
//   "Recovery is not available"             no session was opened in this run
//   "Invalid recovery id"                   an id other than 1-64 ASCII letters, digits and "-"
//   "Could not create recovery folder: {}"  the session folder cannot be made
//   "Could not write recovery copy: {}"     a write or the rename failed
//   "Could not read recovery copy: {}"      a copy cannot be read (or its state is not UTF-8)
//   "Failed to decode data: {}"             the Base64 of recovery_write_data
//   "This recovery copy belongs to a window that is still open"
//                                           reading or discarding another live run's copy
//
// Threads: the commands run on the main thread but for recovery_write_data's
// write (blocking pool); the heartbeat has its own thread, stopped before the
// folder is removed at exit.
#pragma once

#include "app/dispatcher.hpp"
#include "platform/files.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vellumo::recovery {

inline constexpr const char* kNotAvailable = "Recovery is not available";
inline constexpr const char* kInvalidId = "Invalid recovery id";
inline constexpr const char* kSessionInUse = "This recovery copy belongs to a window that is still open";
inline constexpr std::uint64_t kStaleAfterSeconds = 90;

// 1 to 64 characters, each an ASCII letter, digit or "-".
bool valid_recovery_id(std::string_view id);

// A heartbeat's text: decimal digits with an optional leading "+", white space
// around them allowed; none for anything else (a sign "-", letters, overflow).
std::optional<std::uint64_t> parse_heartbeat(std::string_view text);

// Whether a run still owns the session folder, `now` in seconds since 1970.
bool session_is_alive(const std::filesystem::path& folder, std::uint64_t now);

// Seconds since 1970; 0 when the clock is earlier.
std::uint64_t now_seconds();

struct RecoveryEntry {
    std::string session;
    std::string doc_id;
    std::string name;
    std::optional<std::string> path;
    double saved_at = 0;
};

// One run's session. Opening it draws the session id, writes the first
// heartbeat, takes the lock and starts the heartbeat thread; failures of these
// leave a session that later writes try to repair.
class Session {
public:
    explicit Session(std::filesystem::path root, std::chrono::milliseconds beat = std::chrono::seconds(20));
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::string& id() const { return id_; }
    std::filesystem::path folder() const { return root_ / id_; }
    bool holds_lock() const { return lock_fd_ >= 0; }

    // Stops the heartbeat thread, then removes this run's folder with everything
    // in it. Writes that come later are refused.
    void close_and_remove();

    // Removes abandoned session folders that hold no ".pdf" file.
    void scan() const;
    std::vector<RecoveryEntry> list() const;
    app::Bytes read_data(const std::string& session, const std::string& doc) const;
    std::string read_state(const std::string& session, const std::string& doc) const;
    void write_state(const std::string& doc, std::string_view state);
    void write_data(const std::string& doc, std::span<const std::uint8_t> bytes);
    void remove(const std::string& doc) const;
    void discard(const std::string& session, const std::string& doc) const;

private:
    void beat() const;
    platform::Fd ensure_folder() const;
    void refuse_live_session(const std::string& session) const;
    void remove_files(const std::string& session, const std::string& doc) const;

    std::filesystem::path root_;
    std::string id_;
    int lock_fd_ = -1;
    std::chrono::milliseconds interval_;
    std::mutex beat_mutex_;
    std::condition_variable beat_cv_;
    bool stopping_ = false;
    std::thread heartbeat_;
    std::shared_mutex write_mutex_;
    bool closed_ = false;
};

// Opens this run's session under `root` (setup). Once per run.
void start_recovery_session(const std::filesystem::path& root);
// Stops the heartbeat and removes this run's folder (exit). Does nothing when no
// session was opened.
void end_recovery_session();
// This run's session, or none.
std::shared_ptr<Session> current_session();

// recovery_list, recovery_read_data, recovery_read_state, recovery_write_state,
// recovery_write_data, recovery_remove, recovery_discard.
void register_recovery_commands(app::CommandTable& table);

}  // namespace vellumo::recovery
