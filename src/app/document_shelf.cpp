/*
 * Keeps recently sent documents in one deque under one mutex, ordered by the time they were added
 * or last refreshed. Expiry and eviction both rely on that order and remove from the front. A
 * lookup returns a copy that shares the buffer, so the bytes stay valid after the entry is
 * dropped.
 */
#include "app/document_shelf.hpp"

#include "platform/random.hpp"

#include <chrono>
#include <deque>
#include <mutex>

namespace vellumo::app {

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
    std::string name;
    ShelvedDocument document;
    Clock::time_point added;
};

std::mutex shelf_mutex;
std::deque<Entry> shelf;  // oldest first

void drop_expired(Clock::time_point now) {
    while (!shelf.empty() && now - shelf.front().added > std::chrono::seconds(kShelfSeconds)) shelf.pop_front();
}

}  // namespace

std::string shelve_document(ShelvedDocument document) {
    std::string name = platform::random_uuid_v4();
    const auto now = Clock::now();
    std::lock_guard lock(shelf_mutex);
    drop_expired(now);
    shelf.push_back({name, std::move(document), now});
    std::size_t total = 0;
    for (const auto& e : shelf) total += e.document.length;
    // Three documents of 300 MiB total 900, over the 768 allowed, so the oldest goes and 600
    // remain.
    while (shelf.size() > kShelfCount || (total > kShelfBytes && shelf.size() > 1)) {
        total -= shelf.front().document.length;
        shelf.pop_front();
    }
    // A single document over the limit is not kept, and its name then finds nothing.
    if (total > kShelfBytes) shelf.clear();
    return name;
}

std::optional<ShelvedDocument> find_shelved_document(const std::string& name, bool refresh) {
    const auto now = Clock::now();
    std::lock_guard lock(shelf_mutex);
    drop_expired(now);
    for (auto it = shelf.begin(); it != shelf.end(); ++it) {
        if (it->name != name) continue;
        ShelvedDocument found = it->document;
        if (refresh) {
            // Moved out before erase destroys the element, then added at the back so that the
            // deque stays in time order.
            Entry e = std::move(*it);
            shelf.erase(it);
            e.added = now;
            shelf.push_back(std::move(e));
        }
        return found;
    }
    return std::nullopt;
}

void clear_document_shelf() {
    std::lock_guard lock(shelf_mutex);
    shelf.clear();
}

}  // namespace vellumo::app
