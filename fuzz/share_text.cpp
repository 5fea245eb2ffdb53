// The text path: every frame reader and the file reader of a free value, on any bytes.
#include "protocol/envelope.hpp"

#include <cstddef>
#include <cstdint>

using namespace vellumo::share;

template <typename F>
static void attempt(F&& f) {
    try {
        f();
    } catch (const FormError& e) {
        (void)e.log_text();
        (void)e.redacted_text();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    attempt([&] { (void)parse_request(body); });
    attempt([&] {
        const Reply r = parse_reply(body);
        // What was read writes and reads back the same.
        if (parse_reply(serialize_reply(r)) != r) __builtin_trap();
    });
    attempt([&] { (void)parse_greeting(body); });
    attempt([&] { (void)parse_welcome(body); });
    attempt([&] { (void)parse_hello(body); });
    attempt([&] {
        const FreeValue v = read_text(body, [](Cursor& c) { return c.read_free(); });
        std::string out;
        Writer w(out);
        w.free(v);
        if (read_text(out, [](Cursor& c) { return c.read_free(); }) != v) __builtin_trap();
    });
    return 0;
}
