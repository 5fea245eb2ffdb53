// Reading a document in two steps, so that the page can show its first page
// before the whole of a large file has crossed:
//
//   read_pdf_file {path, inParts: true}: a file of kPartsMinimum..kPartsMaximum
//     bytes is put on the document shelf and answered as {name, length}; any
//     other file (and every call without inParts) answers its bytes as before.
//     The Open dialog (open_pdf_dialog {inParts: true}) answers its file's
//     `data` the same way.
//   read_document_range {name, begin, end}: the bytes [begin, end) of a shelved
//     document (a binary reply); at most kRangeMaximum bytes a call. The page
//     reads the ranges pdf.js asks for, then the whole document in pieces
//     (one long reply would hold up every other reply until it is through).
//
// Only documents the back end has shelved for the page (read a moment ago, or
// sent to it) can be named: nothing here reads a path. An unknown or expired
// name, and a range outside the document or too large, answer a clear error.
// Any thread.
#pragma once

#include "app/dispatcher.hpp"
#include "app/reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumo::app {

inline constexpr std::size_t kPartsMinimum = std::size_t{8} << 20;
inline constexpr std::size_t kPartsMaximum = std::size_t{384} << 20;
inline constexpr std::uint64_t kRangeMaximum = std::uint64_t{16} << 20;

// True when a file of `size` bytes, read for a caller that asked for parts, is
// shelved and answered by name (kPartsMinimum..kPartsMaximum bytes).
bool reads_in_parts(std::size_t size);

// Puts the bytes of a file just read on the shelf: {"name", "length"}.
Json shelve_for_reading(Bytes data);

// The reply of read_pdf_file for these bytes, read from a file: the bytes
// themselves, or (with `in_parts`, for a file of the right size) its shelf name
// and length.
Reply reply_for_reading(Bytes data, bool in_parts);

// The bytes [begin, end) of the shelved document `name`.
Bytes shelved_range(const std::string& name, std::uint64_t begin, std::uint64_t end);

void register_shelf_commands(CommandTable& table);

}  // namespace vellumo::app
