/*
 * Registers commands that create or read bytes and return them, or that measure the bytes they are
 * sent. Each reader copies its arguments into the body it returns, since that body runs later on
 * the blocking pool, when the reader has finished. automation_command_table adds these rows to a
 * copy of the program's table, so the table that command_table() returns stays without them.
 */
#include "app/automation_commands.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vellumo::app {

namespace {

// Byte i is i % 251. Made by doubling copies of the first period, so that a
// 100 MB reply's figure is the transport's, not a byte loop's (0.25 s).
Bytes pattern(std::uint64_t size) {
    if (size > (std::uint64_t{1} << 31)) throw CommandError("size too large");
    Bytes b(size);
    const std::size_t period = std::min<std::size_t>(251, size);
    for (std::size_t i = 0; i < period; ++i) b[i] = static_cast<std::uint8_t>(i);
    // The filled part is a whole number of periods until the last copy, so copying from the start
    // keeps the sequence in step. For size 1000, done goes 251, 502, 1000, the last copy being 498
    // bytes.
    for (std::size_t done = period; done < size;) {
        const std::size_t n = std::min<std::size_t>(done, size - done);
        std::memcpy(b.data() + done, b.data(), n);
        done += n;
    }
    return b;
}

Bytes file_range(const std::string& path, std::uint64_t begin, std::uint64_t length) {
    if (length > (std::uint64_t{64} << 20)) throw CommandError("length too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandError("cannot open the file");
    in.seekg(static_cast<std::streamoff>(begin));
    Bytes b(length);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(length));
    // Near the end of the file fewer bytes arrive than were asked for, so the buffer shrinks to
    // what was read.
    b.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return b;
}

}  // namespace

void register_automation_commands(CommandTable& table) {
    table.add("automation_binary_reply", RunMode::Pool,
              [](Args& a) { return [size = a.whole("size")] { return Reply::binary(pattern(size)); }; });
    table.add("automation_byte_array", RunMode::Pool,
              [](Args& a) { return [size = a.whole("size")] { return Reply::byte_array(pattern(size)); }; });
    table.add("automation_file_range", RunMode::Pool, [](Args& a) {
        return [path = a.text("path"), begin = a.whole("begin"), length = a.whole("length")] {
            return Reply::binary(file_range(path, begin, length));
        };
    });
    table.add("automation_request_size", RunMode::Pool, [](Args& a) {
        Json v = a.optional_value("data").value_or(nullptr);
        // Text is measured in bytes, not characters.
        Bytes data = v.is_string() ? Bytes(v.get_ref<const std::string&>().begin(), v.get_ref<const std::string&>().end())
                                   : a.byte_array("data");
        return [data = std::move(data)] {
            std::uint32_t sum = 0;
            for (auto b : data) sum += b;
            return Reply::json({{"size", data.size()}, {"sum", sum}});
        };
    });
}

const CommandTable& automation_command_table() {
    static const CommandTable table = [] {
        CommandTable t = command_table();
        register_automation_commands(t);
        return t;
    }();
    return table;
}

}  // namespace vellumo::app
