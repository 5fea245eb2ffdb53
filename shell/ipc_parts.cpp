/*
 * Keeps two tables of large bodies by name, one for requests coming in and one for replies going
 * out. A request is written part by part into one buffer by stage and taken out by claim; a reply
 * is referenced by hold and handed out by slice until enough bytes have been served. Both tables
 * are aged by expire, which has no timer and runs at the start of stage and hold.
 */
#include "shell/ipc_parts.hpp"

#include <sys/random.h>

namespace vellumo::shell {

namespace {

// What the page did not come back for within this time is dropped.
constexpr gint64 kKeepMicros = gint64{120} * 1000 * 1000;

// Reads the stream to its end into `to`, at most `room` bytes: the count, or
// none when more follows.
std::optional<std::size_t> read_into(GInputStream* in, char* to, std::size_t room) {
    std::size_t got = 0;
    for (;;) {
        if (got == room) {
            char extra;
            // The buffer is full, so one more byte is asked for: only a clean end of stream means
            // that the part fitted.
            if (g_input_stream_read(in, &extra, 1, nullptr, nullptr) == 0) return got;
            return std::nullopt;
        }
        const gssize n = g_input_stream_read(in, to + got, room - got, nullptr, nullptr);
        if (n < 0) return std::nullopt;
        if (n == 0) return got;
        got += static_cast<std::size_t>(n);
    }
}

}  // namespace

PartStore::~PartStore() {
    // Staged buffers free themselves, but the GBytes references are plain pointers and must be
    // given back by hand.
    for (auto& [id, held] : held_) release(held);
}

void PartStore::release(Held& held) {
    for (GBytes* b : held.chunks) g_bytes_unref(b);
    held.chunks.clear();
}

void PartStore::expire() {
    const gint64 now = g_get_monotonic_time();
    // Age counts from the first part or from hold; later parts and reads do not renew it.
    std::erase_if(staged_, [now](const auto& e) { return now - e.second.since > kKeepMicros; });
    for (auto it = held_.begin(); it != held_.end();) {
        if (now - it->second.since > kKeepMicros) {
            release(it->second);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

const char* PartStore::stage(const std::string& id, std::size_t offset, std::size_t total, GInputStream* in) {
    expire();
    if (total > limit_) return kTooLarge;
    // Checking the offset here keeps `total - offset` below from wrapping around.
    if (!in || id.empty() || offset > total) {
        staged_.erase(id);
        return kPartRefused;
    }
    auto [it, added] = staged_.try_emplace(id);
    Staged& s = it->second;
    if (added) {
        // The full size is allocated at the first part, so parts can arrive in any order. An empty
        // body still gets one byte.
        s.data = std::make_shared_for_overwrite<char[]>(total ? total : 1);
        s.total = total;
        s.since = g_get_monotonic_time();
    }
    const auto length = s.total == total ? read_into(in, s.data.get() + offset, total - offset) : std::nullopt;
    // With 6 of 10 bytes received, a part of 5 is refused and the whole body dropped.
    if (!length || *length > s.total - s.received) {
        staged_.erase(it);
        return kPartRefused;
    }
    s.received += *length;
    return nullptr;
}

std::optional<PartStore::Body> PartStore::claim(const std::string& id) {
    auto it = staged_.find(id);
    if (it == staged_.end() || it->second.received != it->second.total) return std::nullopt;
    Body body{std::move(it->second.data), it->second.total};
    staged_.erase(it);
    return body;
}

std::string PartStore::hold(const std::vector<GBytes*>& chunks) {
    expire();
    unsigned char raw[8];
    if (getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) raw[0] = 0;
    // The counter alone keeps names distinct within this store.
    std::string id = std::to_string(++next_) + "-";
    for (unsigned char c : raw) id += "0123456789abcdef"[c & 15];
    Held held;
    held.since = g_get_monotonic_time();
    for (GBytes* b : chunks) {
        held.chunks.push_back(g_bytes_ref(b));
        held.size += g_bytes_get_size(b);
    }
    held_.emplace(id, std::move(held));
    return id;
}

std::optional<std::vector<GBytes*>> PartStore::slice(const std::string& id, std::size_t begin, std::size_t end) {
    auto it = held_.find(id);
    if (it == held_.end() || begin > end || end > it->second.size) return std::nullopt;
    Held& held = it->second;
    std::vector<GBytes*> out;
    std::size_t at = 0;
    // `at` is where the chunk starts in the reply. For chunks of 4 and 6 bytes, the range [3, 7)
    // gives the last byte of the first and the first 3 of the second. Nothing is copied.
    for (GBytes* b : held.chunks) {
        const std::size_t size = g_bytes_get_size(b);
        const std::size_t from = std::max(begin, at), to = std::min(end, at + size);
        if (from < to) out.push_back(g_bytes_new_from_bytes(b, from - at, to - from));
        at += size;
    }
    held.served += end - begin;
    if (held.served >= held.size) {
        // The slices in `out` hold references of their own, so they outlive this release; the
        // caller must unref them.
        release(held);
        held_.erase(it);
    }
    return out;
}

}  // namespace vellumo::shell
