// The row of the document optimiser's command, compress_pdf (body on the
// blocking pool).
//
// Arguments: `data`, the document as Base64 text or as a byte array (a JSON
// array of 0..255 or a binary part), decided by the value's type; `options`,
// the CompressionOptions record. `options` is read before Base64 is decoded, so
// a malformed record is reported before undecodable text.
// Answer: {data, report}, `data` in the form the request used: Base64 text for
// text, a byte array (binary part) for bytes.
//
// The work runs within the limits of the whole-document walks
// (pdf/walk_worker.hpp), in vellumo-walk for a large document, stopped past
// kCompressTime (Ghostscript and qpdf have their own limits below it).
#pragma once

#include "app/dispatcher.hpp"

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellumo::compress {

inline constexpr std::chrono::milliseconds kCompressTime = std::chrono::minutes(15);

// The walk body of compress_pdf {options} (the others are pdf::walk_body's):
// {data: the document as the reply's binary part, report, diagnostic: the
// line for the diagnostics log}.
app::Reply compress_walk(std::string_view command, const app::Json& args, std::span<const std::uint8_t> data);

void register_compress_commands(app::CommandTable& table);

}  // namespace vellumo::compress
