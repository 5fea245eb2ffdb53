// Commands that exist only while the program runs under automation
// ("--automation"): the end-to-end tests and benchmarks use them to measure the
// IPC channel with replies and requests of a chosen size.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::app {

// automation_binary_reply {size}: a binary reply of `size` bytes, byte i being i % 251.
// automation_byte_array {size}: the same bytes as a byte-array result.
// automation_request_size {data}: the length of `data` (text or byte array) and
// the sum of its bytes modulo 2^32, as {"size", "sum"}.
// automation_file_range {path, begin, length}: at most `length` bytes of the
// file from `begin` (at most 64 MiB), as a binary reply: the benchmarks feed
// pdf.js a document piece by piece with it.
void register_automation_commands(CommandTable& table);

// The program's table plus the automation commands.
const CommandTable& automation_command_table();

}  // namespace vellumo::app
