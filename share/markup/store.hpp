// The live markup of the library's documents: one Layer per document (kept in
// ".vellumo-share/markup/{id}.json", written through "{id}.json.saving", flushed
// before the rename) and the edit holds, which live in memory only. The files are
// reached relative to the library folder opened once, never through a link
// (library/folder.hpp); a document id names its file by its ASCII letters and
// digits alone.
//
// Every change is made on a copy of the layer, saved, and only then swapped in, so
// a failed save leaves memory and disk alike. A damaged layer file is moved aside
// and reported on the error stream (the document starts again from an empty layer);
// a layer file that exists but cannot be read refuses changes with an internal
// error instead of being overwritten.
//
// Holds belong to a session text, which every client of the office sees; a hold is
// honoured for another caller only when both the session and the person
// (`Actor::user_id`) match, so copying a session text gains nothing.
//
// Errors are thrown as CommandError values.
//
// Not thread-safe: the engine lock guards the store.
#pragma once

#include "library/folder.hpp"
#include "protocol/actor.hpp"
#include "protocol/command_error.hpp"
#include "protocol/rows.hpp"
#include "records/layer.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::share {

inline constexpr std::size_t kMarkupItemLimit = 16u * 1024 * 1024;
// All items of one document taken together, for seeding and check-in.
inline constexpr std::size_t kMarkupDocumentLimit = 64u * 1024 * 1024;
inline constexpr std::chrono::seconds kHoldLength{60};
inline constexpr std::size_t kMarkupIdLimit = 200;

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// "share.markup.staleBy" {name} / "share.markup.stale": "{name or someone} changed
// this at the same time — their version has been kept".
CommandError markup_stale_error(const std::optional<std::string>& by);
// "share.markup.viewersCannot" for a viewer, none for the other roles.
std::optional<CommandError> viewers_cannot_error(Role role);
// "share.markup.tooLarge": "that item is too large to share".
CommandError markup_too_large_error();
// Refuses a list of items for seeding or replacing when one item is larger than
// kMarkupItemLimit or all together are larger than kMarkupDocumentLimit.
void check_markup_sizes(const std::vector<FreeValue>& items);
// The id of an item value: an object whose "id" is a string of 1 to 200 bytes.
std::optional<std::string> markup_item_id(const FreeValue& value);
// Deep equality in which a number with a fraction never equals an integer.
bool markup_values_equal(const FreeValue& a, const FreeValue& b);

class MarkupStore {
public:
    // `library`: the library folder (the files go below its state folder). A folder
    // that cannot be opened leaves every load and save failing with an internal error.
    explicit MarkupStore(std::filesystem::path library, SteadyClock clock = {});

    MarkupState state_since(const std::string& doc, std::uint64_t since);
    bool seed(const std::string& doc, const std::vector<FreeValue>& items, const std::string& by);
    MarkItem put(const std::string& doc, const std::string& item, std::uint64_t base_version, const FreeValue& value,
                 const std::string& session, const Actor& actor);
    // True when the item was there and is now deleted; deleting a missing item
    // succeeds with no change (false).
    bool remove(const std::string& doc, const std::string& item, std::uint64_t base_version, const std::string& session,
                const Actor& actor);
    bool hold(const std::string& doc, const std::string& item, const std::string& session, const Actor& actor);
    // Removes the hold when `session` and `user_id` placed it; true when removed.
    bool release(const std::string& doc, const std::string& item, const std::string& session, std::int64_t user_id);
    std::uint64_t replace(const std::string& doc, const std::vector<FreeValue>& items, const std::string& by);
    // The document's markup revision (its layer loaded on first use).
    std::uint64_t revision(const std::string& doc) { return layer_for(doc).rev; }
    // The ids of the documents that lost holds, byte order, each once.
    std::vector<std::string> drop_person_holds(std::int64_t user_id);

private:
    struct HoldEntry {
        std::string holder;
        std::string session;
        std::chrono::steady_clock::time_point until;
        std::int64_t user_id = 0;
    };
    std::chrono::steady_clock::time_point now() const;
    const Layer& layer_for(const std::string& doc);
    void commit(const std::string& doc, Layer changed);
    void busy_check(const std::string& doc, const std::string& item, const std::string& session,
                    std::int64_t user_id) const;

    std::filesystem::path library_;
    std::optional<LibraryDir> root_;
    SteadyClock clock_;
    std::map<std::string, Layer> layers_;
    std::map<std::pair<std::string, std::string>, HoldEntry> holds_;
};

}  // namespace vellumo::share
