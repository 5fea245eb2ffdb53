/*
 * Runs the office commands against one shared state and records what changed as numbered notices.
 * A command enters through execute or execute_for_session, which take the mutex; execute_locked
 * then checks its text lengths and turns thrown errors into results, and run picks the branch for
 * its type. The private helpers and the _locked methods expect the mutex to be held already:
 * std::mutex is not recursive, so they must not call a method that locks it. A client compares the
 * news counter with the last number it saw and fetches the gap with a CatchUp command.
 */
#include "engine/engine.hpp"

#include "office/people.hpp"

#include <iostream>
#include <type_traits>

namespace vellumo::share {

namespace fs = std::filesystem;

namespace {

What what_of(What::Kind kind, std::string id = {}) {
    What w;
    w.kind = kind;
    w.id = std::move(id);
    return w;
}

// Takes the row that the save returned, so the notice carries the new version number and who wrote
// it. Build it after the save, not from an earlier lookup.
What document_changed(const DocumentRow& row) {
    What w = what_of(What::Kind::DocumentChanged, row.id);
    w.version = row.version;
    w.by = row.updated_by;
    return w;
}

What markup_changed(const std::string& id, std::uint64_t rev) {
    What w = what_of(What::Kind::MarkupChanged, id);
    w.rev = rev;
    return w;
}

// With a name the notice says who has taken the document; without one it says that the check-out
// has ended. The callers that end or lapse a check-out leave the name out.
What checkout_changed(const std::string& id, std::optional<std::string> by = std::nullopt) {
    What w = what_of(What::Kind::CheckoutChanged, id);
    w.by = std::move(by);
    return w;
}

CommandError denied(std::string key, std::string message) {
    return CommandError{CommandError::Kind::Denied, said(std::move(key)), std::move(message), {}};
}

}  // namespace

CommandError library_none_error() {
    return CommandError{CommandError::Kind::NotFound,
                        said("share.library.none"),
                        "the host has not chosen a folder to share as the office library",
                        {}};
}

CommandError editors_only_error() {
    return denied("share.library.editorsOnly",
                  "only an Editor can add or replace documents in the office library \u2014 save a copy of your own "
                  "instead");
}

CommandError checkout_busy_error(const std::string& name) {
    return CommandError{CommandError::Kind::Busy, said_with_str(said("share.checkout.busy"), "name", name),
                        name + " is changing the pages of this document right now", name};
}

CommandError newer_version_error(const std::optional<std::string>& name) {
    // A document may have no recorded updater, so there are two texts, one with a name and one
    // without.
    Said s = name ? said_with_str(said("share.checkout.newerBy"), "name", *name) : said("share.checkout.newer");
    return CommandError{CommandError::Kind::Stale,
                        std::move(s),
                        "there is a newer version of this document in the office \u2014 it has been reopened",
                        {}};
}

CommandError text_too_long_error() {
    return CommandError{CommandError::Kind::Invalid,
                        said_with_u64(said("share.err.tooLong"), "count", kSessionTextLimit),
                        "that name is too long \u2014 at most 200 bytes",
                        {}};
}

namespace {

// The same limits for every id and session text a command carries, before anything
// is looked up: a document id no library could have handed out is not found.
void check_command_texts(const Command& command) {
    // The fields are found by name at compile time, so a new command with an id, item or session
    // member is covered without a change here. The limits count bytes and are inclusive: a session
    // text of exactly 200 bytes passes and one of 201 is refused, and a non-ASCII letter in UTF-8
    // counts as two or more.
    std::visit(
        [](const auto& c) {
            if constexpr (requires { c.id; })
                if (c.id.size() > kDocumentIdLimit) throw document_not_found_error();
            if constexpr (requires { c.item; })
                if (c.item.size() > kMarkupIdLimit) throw text_too_long_error();
            // Some commands carry a plain string and others an optional one; an absent session has
            // nothing to measure.
            if constexpr (requires { c.session; }) {
                using S = std::decay_t<decltype(c.session)>;
                if constexpr (std::is_same_v<S, std::string>) {
                    if (c.session.size() > kSessionTextLimit) throw text_too_long_error();
                } else {
                    if (c.session && c.session->size() > kSessionTextLimit) throw text_too_long_error();
                }
            }
        },
        command);
}

}  // namespace

CommandError checkout_lapsed_error() {
    return CommandError{CommandError::Kind::NotFound,
                        said("share.checkout.lapsed"),
                        "this document is no longer checked out to you",
                        {}};
}

Engine::Engine(BookStore book, std::string server_name, EngineClock clock)
    : book_(std::move(book)), server_name_(std::move(server_name)), clock_(std::move(clock)) {
    // Starting from the wall clock rather than zero keeps a number remembered from an earlier run
    // from matching this run's counter by chance. From zero, a client that had seen 5 would
    // believe itself up to date after five new notices.
    const std::int64_t start =
        clock_.wall_ms
            ? clock_.wall_ms()
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // A clock set before 1970 gives a negative value, which would wrap to a huge unsigned number;
    // it becomes 0 instead.
    counter_ = std::make_shared<std::atomic<std::uint64_t>>(start < 0 ? 0 : static_cast<std::uint64_t>(start));
    if (book_.book().library) {
        try {
            open_library(*book_.book().library);
        } catch (const CommandError& e) {
            std::cerr << "vellumo: the office library could not be opened: " << e.message << "\n";
        }
    }
}

VersionLimits version_limits_of(const Book& book) {
    // Where size_t has 32 bits a plain cast would keep only the low half, turning 4294967296 into
    // 0, so the count is capped first.
    return VersionLimits{static_cast<std::size_t>(std::min<std::uint64_t>(book.versions_kept, SIZE_MAX)),
                         book.version_bytes};
}

std::chrono::steady_clock::time_point Engine::now() const {
    return clock_.steady ? clock_.steady() : std::chrono::steady_clock::now();
}

// Expects the folder to be the one in the book and does not write the book itself. If
// Library::open throws, the members are still as they were, because they are assigned only after
// it returns.
void Engine::open_library(const fs::path& folder) {
    Library lib = Library::open(folder, id_floor_);
    if (clock_.steady) lib.set_clock(clock_.steady);
    lib.set_version_limits(version_limits_of(book_.book()));
    id_floor_ = std::max(id_floor_, lib.high_water());
    library_.emplace(std::move(lib));
    markup_.emplace(folder, clock_.steady);
}

Actor Engine::host_actor() const {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return share::host_actor(host_display_name_.empty() ? server_name_ : host_display_name_);
}

void Engine::push_notice(What what) {
    std::lock_guard lock(mutex_);
    push_notice_locked(std::move(what));
}

// Returns a copy, because a reference into the book would outlive the lock.
std::string Engine::current_office_name() {
    std::lock_guard lock(mutex_);
    const std::string& name = book_.book().name;
    return name.empty() ? server_name_ : name;
}

std::string Engine::register_paired_device(const std::optional<std::string>& replaces, std::string_view device_name) {
    std::lock_guard lock(mutex_);
    if (replaces) {
        try {
            revoke_device_by_token(book_, *replaces);
        } catch (const std::exception&) {
            // The old computer stays paired; the new pairing goes on.
        }
    }
    std::string token = add_device(book_, device_name);
    // Queued only once the device has been added; if add_device throws, the exception leaves
    // before this line.
    push_notice_locked(what_of(What::Kind::OfficeChanged));
    return token;
}

// Needs the mutex. It makes the load and the later store one step among writers, so two notices
// cannot get the same number, although the counter itself is read without the lock.
void Engine::push_notice_locked(What what) {
    const std::uint64_t n = counter_->load() + 1;
    notices_.push_back(Notice{n, std::move(what)});
    while (notices_.size() > kNoticeRingCapacity) notices_.pop_front();
    // Stored last: a reader who sees n can rely on notice n having been queued, and if the push
    // throws, the counter does not move and no number is skipped.
    counter_->store(n);
}

News Engine::catch_up(std::uint64_t seen) const {
    std::lock_guard lock(mutex_);
    return catch_up_locked(seen);
}

// Answers with the notices after `seen`, or with the flag set and no notices when the ring cannot
// bridge the gap. With the counter at 110 and 101 the oldest notice kept, a client at 100 gets 101
// to 110, but a client at 99 has missed 100 and gets the flag.
News Engine::catch_up_locked(std::uint64_t seen) const {
    const std::uint64_t h = counter_->load();
    if (seen == h) return News{h, false, {}};
    // A `seen` above the counter cannot come from this run's numbering, so it also gets the flag.
    // Testing it before the sum also keeps seen + 1 from wrapping for the largest value.
    if (notices_.empty() || seen > h || notices_.front().seq > seen + 1) return News{h, true, {}};
    News news{h, false, {}};
    for (const Notice& n : notices_)
        if (n.seq > seen) news.notices.push_back(n);
    return news;
}

// Call with the mutex held after a step in which the library may have looked at its folder,
// including one that failed.
void Engine::announce_disk_change() {
    if (library_ && library_->take_disk_change()) push_notice_locked(what_of(What::Kind::LibraryChanged));
}

void Engine::tick() {
    std::lock_guard lock(mutex_);
    if (!library_) return;
    // A failed rescan is dropped here, since there is no client to answer; the next call tries
    // again.
    try {
        library_->rescan();
    } catch (const CommandError&) {
    }
    announce_disk_change();
}

void Engine::set_version_limits(std::uint64_t versions_kept, std::optional<std::uint64_t> version_bytes) {
    std::lock_guard lock(mutex_);
    book_.change([&](Book& book) {
        book.versions_kept = versions_kept;
        book.version_bytes = version_bytes;
    });
    // Without an open library nothing more is needed, because a library opened later takes its
    // limits from the book.
    if (library_) library_->set_version_limits(version_limits_of(book_.book()));
}

// Works in two stages: the new library is opened into a local and the book is written, and only
// then are the members replaced. The early returns all lie before that point. An empty result
// means success.
std::optional<CommandError> Engine::set_library_folder(const std::optional<fs::path>& folder) {
    std::lock_guard lock(mutex_);
    std::optional<Library> next;
    if (folder) {
        try {
            // The open library may have handed out ids since id_floor_ was last raised, so its own
            // mark counts too. If the floor is 40 and the library has since reached 43, the new
            // one is opened with 43.
            next.emplace(Library::open(*folder, std::max(id_floor_, library_ ? library_->high_water() : 0)));
        } catch (const CommandError& e) {
            return e;
        }
    }
    // The book changes only when its file was written.
    try {
        book_.change([&](Book& book) {
            set_library(book, folder ? std::optional<std::string>(folder->string()) : std::nullopt);
        });
    } catch (const BookError& e) {
        return command_error_from_book_error(e);
    } catch (const std::invalid_argument& e) {
        return internal_command_error(e.what());
    }
    // Must come before the old library is replaced or reset, since its mark is gone afterwards.
    // This also keeps the floor when the folder is only cleared and another is chosen later.
    if (library_) id_floor_ = std::max(id_floor_, library_->high_water());
    if (next) {
        if (clock_.steady) next->set_clock(clock_.steady);
        next->set_version_limits(version_limits_of(book_.book()));
        id_floor_ = std::max(id_floor_, next->high_water());
        library_.emplace(std::move(*next));
        markup_.emplace(*folder, clock_.steady);
    } else {
        library_.reset();
        markup_.reset();
    }
    // Check-outs name documents of the old folder: end them all.
    std::vector<std::string> ended;
    // The ids are copied out because the notices below still need them once the map is empty.
    for (const auto& [id, co] : checkouts_) ended.push_back(id);
    checkouts_.clear();
    for (const std::string& id : ended) push_notice_locked(checkout_changed(id));
    push_notice_locked(what_of(What::Kind::LibraryChanged));
    return std::nullopt;
}

void Engine::release_session_holds(std::int64_t person_id) {
    std::lock_guard lock(mutex_);
    release_session_holds_locked(person_id);
}

// Matches on the person alone, whatever the session, so it suits the end of a person's last
// connection and not of one among several.
void Engine::release_session_holds_locked(std::int64_t person_id) {
    if (markup_)
        for (const std::string& id : markup_->drop_person_holds(person_id))
            push_notice_locked(what_of(What::Kind::HoldsChanged, id));
    // Collected first, because erasing from the map inside the range loop would invalidate its
    // iterator.
    std::vector<std::string> ended;
    for (const auto& [id, co] : checkouts_)
        if (co.user_id == person_id) ended.push_back(id);
    for (const std::string& id : ended) {
        checkouts_.erase(id);
        push_notice_locked(checkout_changed(id));
    }
}

Library& Engine::require_library() {
    if (!library_) throw library_none_error();
    return *library_;
}

// Throws when there is no library. The entry that is looked up is not used: the call is there to
// refuse an unknown id before the markup store is asked about it. Only library_ is tested, so
// markup_ has to be set and cleared together with it.
MarkupStore& Engine::markup_for(const std::string& id) {
    require_library().find_entry(id);
    return *markup_;
}

// Looking is also what ends a lapsed check-out: no timer does it, so this call may erase the entry
// and queue a notice. The pointer leads into checkouts_ and holds only until that entry is erased.
// `id` must not refer to the map's own key, since it is used after the erase.
const CheckOutRecord* Engine::checkout_of(const std::string& id) {
    const auto it = checkouts_.find(id);
    if (it == checkouts_.end()) return nullptr;
    // The end of the lease is exclusive: taken at second 1000 with 120 seconds, it holds at 1119
    // and is gone at 1120.
    if (it->second.lease_until <= now()) {
        checkouts_.erase(it);
        push_notice_locked(checkout_changed(id));
        return nullptr;
    }
    return &it->second;
}

// With a session, both session and person must match; without one, the person is enough. If person
// 7 holds the document in session "a", then 7 with "a" or with no session passes, while 7 with "b"
// and 8 with "a" are both told it is busy.
void Engine::require_checkout_free(const std::string& id, const std::optional<std::string>& session,
                                   std::int64_t user_id) {
    const CheckOutRecord* co = checkout_of(id);
    if (!co) return;
    if (session ? (*session == co->session && user_id == co->user_id) : user_id == co->user_id) return;
    throw checkout_busy_error(co->holder);
}

// Asks for the state since 0 to get the whole markup, and keeps only the values. Saves call it
// before they write, so the markup handed over is what stood before the change.
std::vector<FreeValue> Engine::engine_markup_for(const std::string& id) {
    MarkupStore& store = markup_for(id);
    std::vector<FreeValue> values;
    for (MarkItem& item : store.state_since(id, 0).items) values.push_back(std::move(item.value));
    return values;
}

// Overwrites whatever the row said about a check-out, clearing it when there is none. Through
// checkout_of it can queue a notice for a lapsed one.
DocumentRow Engine::with_checkout(DocumentRow row) {
    const CheckOutRecord* co = checkout_of(row.id);
    row.checked_out_by = co ? std::optional<std::string>(co->holder) : std::nullopt;
    return row;
}

CommandResult Engine::execute(const Actor& actor, const Command& command) {
    std::lock_guard lock(mutex_);
    return execute_locked(actor, command);
}

CommandResult Engine::execute_locked(const Actor& actor, const Command& command) {
    try {
        check_command_texts(command);
        return run(actor, command);
    } catch (const CommandError& e) {
        return e;
    } catch (const std::exception& e) {
        // Whatever else went wrong (memory, a file step no module turned into its
        // own error) is answered, never carried up into the connection's thread.
        return internal_command_error(e.what());
    }
}

bool Engine::is_account_gone(const CommandResult& result) {
    const auto* e = std::get_if<CommandError>(&result);
    // Compares the key text, so it must stay the same as the one execute_for_session uses for this
    // refusal.
    return e && e->said.key == "share.denied.accountGone";
}

// The standing check and the command run under one lock, so a revocation cannot slip in between.
// The computer is checked first, so its refusal wins when both it and the person are gone.
CommandResult Engine::execute_for_session(const SessionCredentials& session, Actor& actor, const Command& command) {
    std::lock_guard lock(mutex_);
    const Book& b = book_.book();
    const bool paired = std::any_of(b.devices.begin(), b.devices.end(),
                                    [&](const Device& d) { return d.id == session.computer_id && !d.revoked; });
    if (!paired)
        return denied("share.denied.deviceRevoked",
                      "this computer's pairing with the office has been revoked \u2014 pair it again from the host's "
                      "Sharing screen");
    const auto person = std::find_if(b.people.begin(), b.people.end(), [&](const Person& p) {
        return p.id == actor.user_id && !p.suspended && p.created == session.created;
    });
    if (person == b.people.end())
        return denied("share.denied.accountGone", "your account in this office has been suspended or removed");
    // Written back to the caller's actor before the command runs, so an editor who was made a
    // viewer is refused the very next save without signing in again.
    actor.display_name = person->display_name;
    actor.role = person->role;
    return execute_locked(actor, command);
}

// Expects the mutex to be held. Refusals are thrown as CommandError and become results in
// execute_locked, so a branch can stop at any step; what it has already written or queued stays.
Response Engine::run(const Actor& actor, const Command& command) {
    const std::string& by = actor.display_name;
    const bool editor = actor.role == Role::Editor;
    return std::visit(
        [&](const auto& c) -> Response {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::Whoami>) {
                return resp::Whoami{actor};
            } else if constexpr (std::is_same_v<T, cmd::Describe>) {
                const std::string& name = book_.book().name;
                return resp::Office{OfficeInfo{name.empty() ? server_name_ : name, server_name_}};
            } else if constexpr (std::is_same_v<T, cmd::CatchUp>) {
                return resp::NewsBatch{catch_up_locked(c.seen)};
            } else if constexpr (std::is_same_v<T, cmd::ListDocuments>) {
                if (library_) {
                    // A failed rescan does not fail the listing: the rows the library already has
                    // are returned. With no library at all, require_library below gives the error.
                    try {
                        library_->rescan_unless_recent(kListingRescanReuse);
                    } catch (const CommandError&) {
                    }
                    announce_disk_change();
                }
                std::vector<DocumentRow> rows = require_library().document_rows();
                for (DocumentRow& row : rows) row = with_checkout(std::move(row));
                return resp::Documents{std::move(rows)};
            } else if constexpr (std::is_same_v<T, cmd::OpenDocument>) {
                auto [row, bytes] = require_library().read_document(c.id);
                return resp::Document{with_checkout(std::move(row)), std::move(bytes)};
            } else if constexpr (std::is_same_v<T, cmd::AddDocument>) {
                if (!editor) throw editors_only_error();
                DocumentRow row = require_library().add_document(c.name, c.bytes, by);
                push_notice_locked(what_of(What::Kind::LibraryChanged));
                return resp::Saved{std::move(row)};
            } else if constexpr (std::is_same_v<T, cmd::SaveDocument>) {
                if (!editor) throw editors_only_error();
                // A plain save names no session, so a person's own check-out does not block it,
                // but another person's does.
                require_checkout_free(c.id, std::nullopt, actor.user_id);
                std::vector<FreeValue> markup = engine_markup_for(c.id);
                DocumentRow row;
                try {
                    row = require_library().save_document_version(c.id, c.base_version, c.bytes, by,
                                                                  SaveDetails{"save", std::nullopt, std::move(markup)});
                } catch (const CommandError&) {
                    // The attempt may have made the library notice a change on disk, and that is
                    // news for the others even though this save failed.
                    announce_disk_change();
                    throw;
                }
                announce_disk_change();
                push_notice_locked(document_changed(row));
                return resp::Saved{std::move(row)};
            } else if constexpr (std::is_same_v<T, cmd::Markup>) {
                MarkupStore& store = markup_for(c.id);
                MarkupState state = store.state_since(c.id, c.since);
                // The store knows nothing of check-outs, so the holder and session are added here,
                // after any lapsed one has been dropped.
                if (const CheckOutRecord* co = checkout_of(c.id)) {
                    state.checked_out_by = co->holder;
                    state.checked_out_session = co->session;
                }
                return resp::Markup{std::move(state)};
            } else if constexpr (std::is_same_v<T, cmd::SeedMarkup>) {
                MarkupStore& store = markup_for(c.id);
                const bool seeded = store.seed(c.id, c.items, by);
                // Read from 0 whether or not the seed took effect, so the client always ends up
                // with the markup that is really stored.
                MarkupState state = store.state_since(c.id, 0);
                if (seeded) push_notice_locked(markup_changed(c.id, state.rev));
                if (const CheckOutRecord* co = checkout_of(c.id)) {
                    state.checked_out_by = co->holder;
                    state.checked_out_session = co->session;
                }
                return resp::Markup{std::move(state)};
            } else if constexpr (std::is_same_v<T, cmd::PutMarkup>) {
                require_checkout_free(c.id, c.session, actor.user_id);
                MarkupStore& store = markup_for(c.id);
                MarkItem item = store.put(c.id, c.item, c.base_version, c.value, c.session, actor);
                push_notice_locked(markup_changed(c.id, store.revision(c.id)));
                return resp::Item{std::move(item)};
            } else if constexpr (std::is_same_v<T, cmd::DeleteMarkup>) {
                require_checkout_free(c.id, c.session, actor.user_id);
                MarkupStore& store = markup_for(c.id);
                // A removal that changed nothing queues no notice, but the client still gets Done.
                if (store.remove(c.id, c.item, c.base_version, c.session, actor))
                    push_notice_locked(markup_changed(c.id, store.revision(c.id)));
                return resp::Done{};
            } else if constexpr (std::is_same_v<T, cmd::HoldMarkup>) {
                require_checkout_free(c.id, c.session, actor.user_id);
                MarkupStore& store = markup_for(c.id);
                if (store.hold(c.id, c.item, c.session, actor))
                    push_notice_locked(what_of(What::Kind::HoldsChanged, c.id));
                return resp::Done{};
            } else if constexpr (std::is_same_v<T, cmd::ReleaseMarkup>) {
                // No check-out test here, unlike the other markup changes: a person can let go of
                // a hold even while someone else has the pages checked out.
                MarkupStore& store = markup_for(c.id);
                if (store.release(c.id, c.item, c.session, actor.user_id))
                    push_notice_locked(what_of(What::Kind::HoldsChanged, c.id));
                return resp::Done{};
            } else if constexpr (std::is_same_v<T, cmd::CheckOut>) {
                if (!editor) throw editors_only_error();
                const DocumentRow row = require_library().find_entry(c.id);
                require_checkout_free(c.id, c.session, actor.user_id);
                // A check-out starts only from the current version: with base 4 and the document
                // at 5 it is refused, naming whoever saved 5.
                if (c.base_version != row.version) throw newer_version_error(row.updated_by);
                // The test above has already dropped a lapsed entry and refused strangers, so an
                // entry still here is this session's own. Checking out again then just renews the
                // lease and is not announced twice.
                const bool had = checkouts_.contains(c.id);
                checkouts_[c.id] = CheckOutRecord{by, c.session, now() + kCheckoutLease, actor.user_id};
                DocumentRow again = with_checkout(require_library().find_entry(c.id));
                if (!had) push_notice_locked(checkout_changed(c.id, by));
                return resp::Saved{std::move(again)};
            } else if constexpr (std::is_same_v<T, cmd::RenewCheckOut>) {
                // Reads the map directly, without checkout_of's lapse test, so a late renewal
                // still works as long as nothing has removed the entry.
                const auto it = checkouts_.find(c.id);
                if (it == checkouts_.end()) throw checkout_lapsed_error();
                if (it->second.session != c.session || it->second.user_id != actor.user_id)
                    throw checkout_busy_error(it->second.holder);
                it->second.lease_until = now() + kCheckoutLease;
                return resp::Done{};
            } else if constexpr (std::is_same_v<T, cmd::CheckIn>) {
                if (!editor) throw editors_only_error();
                // Passes when nobody has the document checked out, so a lapsed lease alone does
                // not stop a check-in; the base version goes to the save as well.
                require_checkout_free(c.id, c.session, actor.user_id);
                std::vector<FreeValue> markup = engine_markup_for(c.id);
                check_markup_sizes(c.markup);  // before anything is written
                DocumentRow row;
                try {
                    row = require_library().save_document_version(
                        c.id, c.base_version, c.bytes, by, SaveDetails{"check_in", std::nullopt, std::move(markup)});
                } catch (const CommandError&) {
                    announce_disk_change();
                    throw;
                }
                announce_disk_change();
                // Queued before the markup is replaced, so the new version is announced even if
                // that step throws.
                push_notice_locked(document_changed(row));
                const std::uint64_t rev = markup_for(c.id).replace(c.id, c.markup, by);
                push_notice_locked(markup_changed(c.id, rev));
                if (checkouts_.erase(c.id) > 0) push_notice_locked(checkout_changed(c.id));
                return resp::Saved{with_checkout(std::move(row))};
            } else if constexpr (std::is_same_v<T, cmd::CancelCheckOut>) {
                const auto it = checkouts_.find(c.id);
                // A missing check-out, or one that belongs to another session or person, is left
                // alone and still answered with Done, so cancelling twice does no harm.
                if (it != checkouts_.end() && it->second.session == c.session && it->second.user_id == actor.user_id) {
                    checkouts_.erase(it);
                    push_notice_locked(checkout_changed(c.id));
                }
                return resp::Done{};
            } else if constexpr (std::is_same_v<T, cmd::ListHistory>) {
                return resp::History{require_library().list_history_rows(c.id)};
            } else if constexpr (std::is_same_v<T, cmd::OpenVersion>) {
                return resp::Version{c.version, require_library().open_old_version(c.id, c.version)};
            } else {
                // Makes the last branch explicit: a command type added to the variant without a
                // branch of its own stops the build here instead of being run as a restore.
                static_assert(std::is_same_v<T, cmd::RestoreVersion>);
                if (!editor) throw editors_only_error();
                require_checkout_free(c.id, c.session, actor.user_id);
                const DocumentRow row = require_library().find_entry(c.id);
                if (c.base_version != row.version) throw newer_version_error(row.updated_by);
                // Restoring the version that is already current, such as 5 on base 5, writes
                // nothing and queues no document notice.
                if (c.version == c.base_version) return resp::Saved{with_checkout(row)};
                // The old pages and markup are read before anything is written, so a version that
                // cannot be read leaves the document as it was.
                Bytes old = require_library().open_old_version(c.id, c.version);
                std::optional<std::vector<FreeValue>> old_markup =
                    require_library().read_version_markup(c.id, c.version);
                std::vector<FreeValue> markup = engine_markup_for(c.id);
                DocumentRow saved;
                try {
                    // The old pages are saved on top as a new version, with the number they came
                    // from in the details; the versions in between are not rolled back.
                    saved = require_library().save_document_version(
                        c.id, c.base_version, old, by, SaveDetails{"restore", c.version, std::move(markup)});
                } catch (const CommandError&) {
                    announce_disk_change();
                    throw;
                }
                announce_disk_change();
                // No stored markup and empty stored markup differ: without any, the current markup
                // stays, while an empty list replaces it and so clears it.
                if (old_markup) {
                    std::uint64_t rev = 0;
                    try {
                        rev = markup_for(c.id).replace(c.id, *old_markup, by);
                    } catch (const CommandError&) {
                        push_notice_locked(document_changed(saved));  // the new version was written
                        throw;
                    }
                    push_notice_locked(markup_changed(c.id, rev));
                }
                const auto it = checkouts_.find(c.id);
                if (it != checkouts_.end() && it->second.session == c.session && it->second.user_id == actor.user_id) {
                    checkouts_.erase(it);
                    push_notice_locked(checkout_changed(c.id));
                }
                // On success this comes after the markup and check-out notices; the failure path
                // above queues its own, because it never gets here.
                push_notice_locked(document_changed(saved));
                return resp::Saved{with_checkout(std::move(saved))};
            }
        },
        command);
}

}  // namespace vellumo::share
