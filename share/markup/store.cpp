/*
 * Keeps the shared markup of each document as a cached layer backed by one JSON file, and refuses
 * changes that clash with someone else's. The first use of a document goes through layer_for,
 * which loads its layer into layers_; seed, put, remove and replace then build a changed copy and
 * hand it to commit. Two counters drive it: an item's version is compared with the caller's base
 * version, while the layer's rev stamps each change so that state_since can send only what is
 * newer. Holds sit beside this in holds_, expire by the clock, and block put, remove and hold for
 * other callers, but not seed or replace.
 */
#include "markup/store.hpp"

#include "library/library.hpp"
#include "text/conversions.hpp"

#include <ctime>
#include <system_error>

#include <algorithm>
#include <iostream>

namespace vellumo::share {

CommandError markup_stale_error(const std::optional<std::string>& by) {
    Said s = by ? said_with_str(said("share.markup.staleBy"), "name", *by) : said("share.markup.stale");
    return CommandError{CommandError::Kind::Stale,
                        std::move(s),
                        by.value_or("someone") + " changed this at the same time \u2014 their version has been kept",
                        {}};
}

std::optional<CommandError> viewers_cannot_error(Role role) {
    if (role != Role::Viewer) return std::nullopt;
    return CommandError{CommandError::Kind::Denied,
                        said("share.markup.viewersCannot"),
                        "a Viewer can read office documents but not mark them up \u2014 save a copy of your own to "
                        "mark it up",
                        {}};
}

CommandError markup_too_large_error() {
    return CommandError{
        CommandError::Kind::Invalid, said("share.markup.tooLarge"), "that item is too large to share", {}};
}

// Sizes are those of the serialized JSON text, and a value exactly at a limit passes. With five
// items of 14 MiB each, no item breaks the 16 MiB limit, but the total reaches 70 MiB at the fifth
// and the list is refused.
void check_markup_sizes(const std::vector<FreeValue>& items) {
    std::size_t total = 0;
    for (const FreeValue& v : items) {
        const std::size_t size = v.dump().size();
        if (size > kMarkupItemLimit) throw markup_too_large_error();
        total += size;
        if (total > kMarkupDocumentLimit) throw markup_too_large_error();
    }
}

// Callers treat a missing id differently: put refuses the value, while seed and replace skip it
// and carry on with the rest.
std::optional<std::string> markup_item_id(const FreeValue& value) {
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find("id");
    if (it == value.end() || !it->is_string()) return std::nullopt;
    const auto& id = it->get_ref<const std::string&>();
    if (id.empty() || id.size() > kMarkupIdLimit) return std::nullopt;
    return id;
}

bool markup_values_equal(const FreeValue& a, const FreeValue& b) {
    if (a.is_number() && b.is_number()) {
        // The JSON library's own comparison says 1 equals 1.0, so the kinds are compared first.
        // Numbers are handled before the type check below because signed and unsigned integers are
        // different types there, yet may hold the same value.
        if (a.is_number_float() != b.is_number_float()) return false;
        return a == b;
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!markup_values_equal(a[i], b[i])) return false;
        return true;
    }
    // With equal sizes, finding each key of one object in the other proves the key sets are the
    // same, whatever their order. The recursion is needed because a plain comparison would treat
    // nested 1 and 1.0 as equal.
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !markup_values_equal(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

MarkupStore::MarkupStore(std::filesystem::path library, SteadyClock clock)
    : library_(std::move(library)), clock_(std::move(clock)) {
    try {
        root_.emplace(LibraryDir::open_path(library_));
    } catch (const std::system_error&) {
    }
}

namespace {

CommandError markup_file_error(const std::string& detail) {
    return internal_command_error("the office's markup could not be read or written: " + detail);
}

// Checks the id before it becomes part of a file name, so layer_for and commit both throw before
// touching the disk for a malformed one.
std::string layer_name(const std::string& doc) {
    if (!is_file_safe_document_id(doc)) throw markup_file_error("invalid document id");
    return doc + ".json";
}

}  // namespace

std::chrono::steady_clock::time_point MarkupStore::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

// The returned reference stays valid while other documents are loaded, since map nodes do not
// move, but a later commit for the same document changes what it shows. A failed load caches
// nothing, so the next call tries the disk again.
const Layer& MarkupStore::layer_for(const std::string& doc) {
    if (auto it = layers_.find(doc); it != layers_.end()) return it->second;
    const std::string name = layer_name(doc);
    Layer layer;
    try {
        if (!root_) throw std::system_error(ENOENT, std::generic_category());
        std::optional<LibraryDir> folder;
        try {
            folder.emplace(root_->sub(".vellumo-share", false).sub("markup", false));
        } catch (const std::system_error& e) {
            // A missing state or markup folder just means nothing has been saved yet, and gives an
            // empty layer. Other failures go on to the outer handler, as does the missing root
            // thrown above, which lies outside this inner try.
            if (e.code().value() != ENOENT) throw;
        }
        if (const auto bytes = folder ? folder->read_file(name) : std::nullopt) {
            try {
                layer =
                    deserialize_layer(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            } catch (const FormError& e) {
                // Kept for whoever wants to look at it; the document starts again empty.
                const std::string aside = name + ".damaged-" + std::to_string(std::time(nullptr));
                folder->rename(name, aside);
                std::cerr << "vellumo: markup: " << name << " is damaged (" << e.what() << "); it was moved to "
                          << aside << "\n";
            }
        }
    } catch (const std::system_error& e) {
        // A file that is there but cannot be read must not be taken for an empty one.
        throw markup_file_error(e.code().message());
    }
    return layers_.emplace(doc, std::move(layer)).first->second;
}

// The cached layer is replaced only after the write has returned, so callers must finish with
// iterators into the old layer before calling this.
void MarkupStore::commit(const std::string& doc, Layer changed) {
    const std::string name = layer_name(doc);
    const std::string text = serialize_layer(changed);
    try {
        if (!root_) throw std::system_error(ENOENT, std::generic_category());
        root_->sub(".vellumo-share", true, 0700)
            .sub("markup", true, 0700)
            .write_file(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0600,
                        name + ".saving");
    } catch (const std::system_error& e) {
        throw markup_file_error(e.code().message());
    }
    layers_[doc] = std::move(changed);
}

void MarkupStore::busy_check(const std::string& doc, const std::string& item, const std::string& session,
                             std::int64_t user_id) const {
    // A hold ends at the very instant of its `until`. Expired entries are only ignored here, as
    // this method is const; state_since sweeps them out.
    const auto it = holds_.find({doc, item});
    if (it == holds_.end() || it->second.until <= now()) return;
    if (it->second.session == session && it->second.user_id == user_id) return;
    const std::string& holder = it->second.holder;
    throw CommandError{CommandError::Kind::Busy, said_with_str(said("share.markup.busy"), "name", holder),
                       holder + " is editing this right now", holder};
}

// Holds are listed in full whatever `since` is; items and deletions are filtered by it.
MarkupState MarkupStore::state_since(const std::string& doc, std::uint64_t since) {
    const auto t = now();
    std::erase_if(holds_, [&](const auto& h) { return h.second.until <= t; });
    MarkupState state;
    for (const auto& [key, h] : holds_)
        if (key.first == doc) state.holds.push_back(Hold{key.second, h.holder, h.session});  // map: item order
    const Layer& layer = layer_for(doc);
    state.rev = layer.rev;
    state.seeded = layer.seeded;
    // A `since` above the current rev cannot come from this layer, for example after a damaged
    // file made it start again, so everything is sent. At rev 7, a `since` of 5 brings changes
    // stamped 6 and 7, a `since` of 7 brings none, and 0 or 9 brings all items. A full answer
    // carries no deletions.
    state.full = since == 0 || since > layer.rev;
    for (const auto& [id, s] : layer.items)
        if (state.full || s.rev > since) state.items.push_back(MarkItem{id, s.version, s.value, s.updated_by});
    if (!state.full)
        for (const auto& [id, rev] : layer.deleted)
            if (rev > since) state.deleted.push_back(id);
    return state;
}

// Works once per layer: a later call returns false without checking or writing anything. When two
// values carry the same id, the later one wins.
bool MarkupStore::seed(const std::string& doc, const std::vector<FreeValue>& items, const std::string& by) {
    const Layer& current = layer_for(doc);
    if (current.seeded) return false;
    check_markup_sizes(items);
    Layer next = current;
    next.seeded = true;
    next.rev += 1;
    for (const FreeValue& v : items)
        if (auto id = markup_item_id(v)) next.items[*id] = Stored{1, next.rev, v, by};
    commit(doc, std::move(next));
    return true;
}

MarkItem MarkupStore::put(const std::string& doc, const std::string& item, std::uint64_t base_version,
                          const FreeValue& value, const std::string& session, const Actor& actor) {
    if (auto e = viewers_cannot_error(actor.role)) throw *e;
    const auto id = markup_item_id(value);
    if (!id || *id != item)
        throw CommandError{
            CommandError::Kind::Invalid, said("share.markup.invalid"), "that markup does not carry its own id", {}};
    if (value.dump().size() > kMarkupItemLimit) throw markup_too_large_error();
    busy_check(doc, item, session, actor.user_id);
    const Layer& current = layer_for(doc);
    const auto found = current.items.find(item);
    // A missing item counts as version 0, so creating one needs a base of 0. For an item at
    // version 3, a base of 3 stores version 4 and a base of 2 is refused as stale.
    const std::uint64_t expected = found == current.items.end() ? 0 : found->second.version;
    if (base_version != expected)
        throw markup_stale_error(found == current.items.end() ? std::nullopt : found->second.updated_by);
    Layer next = current;
    next.rev += 1;
    const std::uint64_t version = found == current.items.end() ? 1 : base_version + 1;
    // An id put back after deletion must leave the deleted list, or state_since would report it as
    // both present and deleted.
    next.deleted.erase(item);
    next.items[item] = Stored{version, next.rev, value, actor.display_name};
    commit(doc, std::move(next));
    return MarkItem{item, version, value, actor.display_name};
}

bool MarkupStore::remove(const std::string& doc, const std::string& item, std::uint64_t base_version,
                         const std::string& session, const Actor& actor) {
    if (auto e = viewers_cannot_error(actor.role)) throw *e;
    busy_check(doc, item, session, actor.user_id);
    const Layer& current = layer_for(doc);
    const auto found = current.items.find(item);
    // Tested before the version, so repeating a delete is no stale error and writes nothing.
    if (found == current.items.end()) return false;
    if (base_version != found->second.version) throw markup_stale_error(found->second.updated_by);
    Layer next = current;
    next.items.erase(item);
    next.rev += 1;
    // The deletion is stamped with the new rev so that callers who last asked at an earlier one
    // learn of it.
    next.deleted[item] = next.rev;
    commit(doc, std::move(next));
    // Dropped only after commit, so a failed save leaves the hold in place.
    holds_.erase({doc, item});
    return true;
}

// Also renews: a hold taken at second 0 runs to 60, and a call from the same session and person at
// 40 moves the end to 100 and returns false. A call at 100 finds it expired and returns true.
bool MarkupStore::hold(const std::string& doc, const std::string& item, const std::string& session,
                       const Actor& actor) {
    if (auto e = viewers_cannot_error(actor.role)) throw *e;
    busy_check(doc, item, session, actor.user_id);
    const auto t = now();
    const auto it = holds_.find({doc, item});
    const bool fresh = it == holds_.end() || it->second.until <= t || it->second.session != session;
    holds_[{doc, item}] = HoldEntry{actor.display_name, session, t + kHoldLength, actor.user_id};
    return fresh;
}

bool MarkupStore::release(const std::string& doc, const std::string& item, const std::string& session,
                          std::int64_t user_id) {
    const auto it = holds_.find({doc, item});
    if (it == holds_.end() || it->second.session != session || it->second.user_id != user_id) return false;
    holds_.erase(it);
    return true;
}

// Makes the layer match the list under a single new rev. Given A at version 2, B at 1 and C at 5
// with rev 9, a list of A unchanged, B altered and a new D gives rev 10: A keeps version 2 and its
// old stamp, B becomes 2, D starts at 1 and C is recorded as deleted at 10.
std::uint64_t MarkupStore::replace(const std::string& doc, const std::vector<FreeValue>& items, const std::string& by) {
    check_markup_sizes(items);
    const Layer& current = layer_for(doc);
    Layer next = current;
    next.seeded = true;
    next.rev += 1;
    std::map<std::string, bool> present;
    for (const FreeValue& v : items) {
        const auto id = markup_item_id(v);
        if (!id) continue;
        present[*id] = true;
        auto found = next.items.find(*id);
        if (found == next.items.end()) {
            next.deleted.erase(*id);
            next.items[*id] = Stored{1, next.rev, v, by};
        } else if (!markup_values_equal(found->second.value, v)) {
            // Only a differing value gets a new version and stamp; otherwise state_since would
            // resend untouched items and edits based on them would turn stale.
            found->second = Stored{found->second.version + 1, next.rev, v, by};
        }
    }
    for (auto it = next.items.begin(); it != next.items.end();) {
        if (!present.contains(it->first)) {
            next.deleted[it->first] = next.rev;
            it = next.items.erase(it);
        } else {
            ++it;
        }
    }
    const std::uint64_t rev = next.rev;
    commit(doc, std::move(next));
    // Everyone's holds on this document go, but only once the new layer is saved.
    std::erase_if(holds_, [&](const auto& h) { return h.first.first == doc; });
    return rev;
}

// Two held items in d1 and one in d2 collect d1, d1, d2, which is cut to d1, d2. Expired holds not
// yet swept out count as well.
std::vector<std::string> MarkupStore::drop_person_holds(std::int64_t user_id) {
    std::vector<std::string> docs;
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (it->second.user_id == user_id) {
            docs.push_back(it->first.first);
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());  // the map is in document order
    return docs;
}

}  // namespace vellumo::share
