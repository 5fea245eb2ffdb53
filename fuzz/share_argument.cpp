// The argument path: the value the shell parsed (nlohmann), read as a Command.
#include "protocol/envelope.hpp"

#include <cstddef>
#include <cstdint>

using namespace vellumo::share;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value.
    const auto value = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    try {
        const Command c = command_from_value(value);
        // Crosses the two paths: a command taken from a parsed value must survive being written
        // and read back as text.
        if (read_text(serialize_command(c), [](Cursor& cur) { return Codec<Command>::read(cur); }) != c)
            __builtin_trap();
    } catch (const FormError&) {
    }
    // Has its own try, so a value refused as a command is still read as a role.
    try {
        (void)read_argument(value, [](Cursor& c) { return Codec<Role>::read(c); });
    } catch (const FormError&) {
    }
    return 0;
}
