// The buffered path: any JSON value held whole, then read as each form.
#include "protocol/envelope.hpp"

#include <cstddef>
#include <cstdint>

using namespace vellumo::share;

// A FormError is an accepted answer for a form that does not fit; any other exception escapes and
// stops the run. The held value is const, so every form starts from the same capture.
template <typename T>
static void attempt(const Buffered& held) {
    try {
        (void)read_buffered(held, [](Cursor& c) { return Codec<T>::read(c); });
    } catch (const FormError&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Buffered held;
    try {
        held = read_text(body, [](Cursor& c) { return c.capture(); });
    } catch (const FormError&) {
        // Text that cannot be captured leaves nothing to try the forms on.
        return 0;
    }
    attempt<Command>(held);
    attempt<Response>(held);
    attempt<CommandError>(held);
    attempt<Greeting>(held);
    attempt<Welcome>(held);
    attempt<Notice>(held);
    attempt<MarkupState>(held);
    attempt<Said>(held);
    attempt<Role>(held);
    return 0;
}
