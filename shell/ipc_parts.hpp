// Large bodies on the IPC endpoint in parts. WebKitGTK carries one scheme
// request or response at a pace of its own (a response is read 8 KiB at a
// time), but several side by side: the channel sends a large request body as
// parts (`/__ipc-part/<id>`, staged here until the request names them) and
// reads a large reply in ranges (`/__ipc-reply/<id>`, held here until every
// byte has been read). Only the channel reaches these paths: they pass the
// same checks as every request (the token, the main frame).
//
// Main thread only (the scheme handler).
#pragma once

#include "shell/ipc_guard.hpp"

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::shell {

// A reply at least this long is read by the page in ranges.
inline constexpr std::size_t kPartedReply = std::size_t{8} << 20;
// A part that is not of the request it names (another length, outside the
// body, a reply range not held): refused as a network error.
inline constexpr const char* kPartRefused = "IPC part refused";

class PartStore {
public:
    explicit PartStore(std::size_t limit = kMaxRequestBytes) : limit_(limit) {}
    ~PartStore();
    PartStore(const PartStore&) = delete;
    PartStore& operator=(const PartStore&) = delete;

    // Reads the part at `offset` of the body `id` (of `total` bytes) from `in`,
    // to its end, straight into the body's buffer. Answers nullptr, or
    // kTooLarge when `total` is past the limit (nothing read), or kPartRefused
    // when the part does not fit the body (then the body is dropped).
    const char* stage(const std::string& id, std::size_t offset, std::size_t total, GInputStream* in);

    // The body `id`, once all its bytes have arrived: taken (a second claim
    // finds nothing); none while incomplete or unknown.
    struct Body {
        std::shared_ptr<const char[]> data;
        std::size_t size = 0;
    };
    std::optional<Body> claim(const std::string& id);

    // Holds a reply's chunks (each referenced) and answers its name.
    std::string hold(const std::vector<GBytes*>& chunks);
    // The bytes [begin, end) of a held reply, as new references to slices of
    // its chunks; none when not held or outside it. The reply is let go once
    // as many bytes as it holds have been read.
    std::optional<std::vector<GBytes*>> slice(const std::string& id, std::size_t begin, std::size_t end);

private:
    struct Staged {
        std::shared_ptr<char[]> data;
        std::size_t total = 0;
        std::size_t received = 0;
        gint64 since = 0;
    };
    struct Held {
        std::vector<GBytes*> chunks;
        std::size_t size = 0;
        std::size_t served = 0;
        gint64 since = 0;
    };
    // Drops what the page never came back for (a page that went away).
    void expire();
    static void release(Held& held);

    std::size_t limit_;
    std::map<std::string, Staged> staged_;
    std::map<std::string, Held> held_;
    unsigned long long next_ = 0;
};

}  // namespace vellumo::shell
