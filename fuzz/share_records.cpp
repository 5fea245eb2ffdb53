// The office's stored files, as someone else may have left them: office.json,
// paired.json, the markup files, index.json and the history files.
#include "records/book.hpp"
#include "records/layer.hpp"
#include "records/library.hpp"
#include "records/paired.hpp"

#include <cstddef>
#include <cstdint>

using namespace vellumo::share;

template <typename Read, typename Write>
static void round_trip(std::string_view text, Read&& read, Write&& write) {
    try {
        const auto value = read(text);
        // What was read writes and reads back the same.
        if (read(write(value)) != value) __builtin_trap();
    } catch (const FormError&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip(text, deserialize_book, serialize_book);
    round_trip(text, deserialize_layer, serialize_layer);
    round_trip(text, deserialize_index, serialize_index);
    round_trip(text, deserialize_history, serialize_history);
    round_trip(text, parse_paired_hosts, serialize_paired_hosts);
    return 0;
}
