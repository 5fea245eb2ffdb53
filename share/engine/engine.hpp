// The host's office state and the twenty office commands run on it.
//
// One Engine per hosted office, made by the application's sharing service when the
// first sharing command needs it and kept for the rest of the run. It holds the
// office book, the open library with its markup store, the check-outs and the ring
// of the last 4,096 notices, behind one mutex that every public member function
// takes itself, so no caller (the host's connection threads, the news thread, the
// window's commands) can forget it; news_counter() is an atomic read. The mutex is
// never held while a caller's code runs, but for with_book()'s function. Nothing is
// opened under it that could block for ever (the library refuses FIFOs and devices).
//
// The views book(), library(), checkouts() and notices() take no lock: they are for
// tests and benchmarks that use one thread.
//
// Every document id, markup item id and session text that arrives in a command is
// checked first: a document id of more than 64 bytes is not found, an item id or
// session text of more than 200 bytes is refused (Invalid "share.err.tooLong"
// {count: 200}, "that name is too long — at most 200 bytes").
//
// Who may do what: add, save, check out, check in and restore are for editors;
// the markup store refuses viewers the markup changes. A check-out and a markup hold
// belong to the session text that the client chose and to the person who made them:
// renew, cancel, check-in, restore, release and changes under a hold need both, so a
// session text copied from a notice gains nothing.
//
// Changing the library folder ends every check-out (each announced) and keeps ids
// from repeating: the new library hands out ids above every id of the folders used
// before in this run.
//
// Clocks are injectable so that tests can let leases and holds lapse.
#pragma once

#include "library/library.hpp"
#include "markup/store.hpp"
#include "protocol/actor.hpp"
#include "protocol/command.hpp"
#include "protocol/command_error.hpp"
#include "protocol/notice.hpp"
#include "protocol/response.hpp"
#include "store/book_store.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vellumo::share {

inline constexpr std::size_t kNoticeRingCapacity = 4096;
inline constexpr std::chrono::seconds kCheckoutLease{120};
// A listing reuses a rescan younger than this, so a client cannot keep the lock busy.
inline constexpr std::chrono::milliseconds kListingRescanReuse{1000};

struct EngineClock {
    std::function<std::chrono::steady_clock::time_point()> steady;  // leases and holds
    std::function<std::int64_t()> wall_ms;                          // the news counter's start
};

struct CheckOutRecord {
    std::string holder;
    std::string session;
    std::chrono::steady_clock::time_point lease_until;
    std::int64_t user_id = 0;
};

using CommandResult = std::variant<Response, CommandError>;

inline constexpr std::size_t kSessionTextLimit = 200;

// What a signed-in session keeps of its sign-in to check its standing before every
// request: the computer, and the person's creation time then (a removed and
// re-created person ends the session's rights; a new password does not).
struct SessionCredentials {
    std::int64_t computer_id = 0;
    std::string created;
};

// The old versions kept per document as the office book sets them.
VersionLimits version_limits_of(const Book& book);

class Engine {
public:
    // `book`: the loaded office book. When it names a library folder, the library is
    // opened; a folder that cannot be opened leaves the engine without a library
    // (reported on the error stream) until the host chooses one.
    Engine(BookStore book, std::string server_name, EngineClock clock = {});

    std::uint64_t news_counter() const { return counter_->load(); }
    std::shared_ptr<const std::atomic<std::uint64_t>> shared_counter() const { return counter_; }

    // Runs `f(BookStore&)` under the engine's mutex and returns what it returns.
    template <typename F>
    decltype(auto) with_book(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(book_);
    }
    // The office's name, or the server name when it has none (for the Hello and the
    // publication).
    std::string current_office_name();

    BookStore& book() { return book_; }
    const std::string& server_name() const { return server_name_; }
    // The actor of the host's own window: user id 0, editor, `is_host`, and the
    // display name set below (the server name until then).
    Actor host_actor() const;
    // The name the host's own person is shown by (their holds, saves and check-outs):
    // set once, before the engine is shared with other threads.
    void set_host_display_name(std::string name) { host_display_name_ = std::move(name); }
    bool has_library() const { return library_.has_value(); }
    Library* library() { return library_ ? &*library_ : nullptr; }
    const std::map<std::string, CheckOutRecord>& checkouts() const { return checkouts_; }
    const std::deque<Notice>& notices() const { return notices_; }

    CommandResult execute(const Actor& actor, const Command& command);
    // A signed-in computer's request: refused with "share.denied.deviceRevoked" when
    // the computer is revoked or gone, with "share.denied.accountGone" when the
    // person is removed, suspended or replaced (another `created`) since the
    // sign-in (a password change leaves the session running); otherwise the actor's name and role are refreshed
    // from the book and the command runs. The connection stays open either way.
    CommandResult execute_for_session(const SessionCredentials& session, Actor& actor, const Command& command);
    // True for the account-gone refusal above.
    static bool is_account_gone(const CommandResult& result);

    // A newly paired computer (the handshake, after a correct proof): revokes the
    // computer of `replaces` when there is one (a failure there is ignored), adds
    // one named after `device_name` (trimmed, cut to 80 characters, "Computer" when
    // empty), saves the book and queues office_changed. Returns the new token;
    // throws BookError when the computer could not be added.
    std::string register_paired_device(const std::optional<std::string>& replaces, std::string_view device_name);

    void push_notice(What what);
    News catch_up(std::uint64_t seen) const;
    // The news thread's periodic step: rescan, library_changed when it changed.
    void tick();
    // Chooses (or with none clears) the library folder. On failure nothing changes.
    std::optional<CommandError> set_library_folder(const std::optional<std::filesystem::path>& folder);
    // Sets the old versions kept per document: written to the book first (throws
    // BookError and changes nothing when it could not be), then used from the
    // library's next save on.
    void set_version_limits(std::uint64_t versions_kept, std::optional<std::uint64_t> version_bytes);
    // The end of a person's last connection: their holds and check-outs go.
    void release_session_holds(std::int64_t person_id);

private:
    CommandResult execute_locked(const Actor& actor, const Command& command);
    void push_notice_locked(What what);
    News catch_up_locked(std::uint64_t seen) const;
    void release_session_holds_locked(std::int64_t person_id);
    std::chrono::steady_clock::time_point now() const;
    Library& require_library();
    MarkupStore& markup_for(const std::string& id);
    const CheckOutRecord* checkout_of(const std::string& id);
    void require_checkout_free(const std::string& id, const std::optional<std::string>& session, std::int64_t user_id);
    std::vector<FreeValue> engine_markup_for(const std::string& id);
    DocumentRow with_checkout(DocumentRow row);
    void announce_disk_change();
    void open_library(const std::filesystem::path& folder);

    Response run(const Actor& actor, const Command& command);

    mutable std::mutex mutex_;
    BookStore book_;
    std::string server_name_;
    std::string host_display_name_;
    EngineClock clock_;
    std::deque<Notice> notices_;
    std::shared_ptr<std::atomic<std::uint64_t>> counter_;
    std::optional<Library> library_;
    std::optional<MarkupStore> markup_;
    std::map<std::string, CheckOutRecord> checkouts_;
    std::uint64_t id_floor_ = 0;  // the highest id number of every library of this run
};

// The engine's own refusals.
CommandError library_none_error();
CommandError editors_only_error();
CommandError checkout_busy_error(const std::string& name);
CommandError newer_version_error(const std::optional<std::string>& name);
CommandError checkout_lapsed_error();
CommandError text_too_long_error();

}  // namespace vellumo::share
