// The row of the document optimiser's command, compress_pdf (body on the
// blocking pool).
//
// Arguments: `data`, the document as Base64 text or as a byte array (a JSON
// array of 0..255 or a binary part), decided by the value's type; `options`,
// the CompressionOptions record. `options` is read before Base64 is decoded, so
// a malformed record is reported before undecodable text.
// Answer: {data, report}, `data` in the form the request used: Base64 text for
// text, a byte array (binary part) for bytes.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::compress {

void register_compress_commands(app::CommandTable& table);

}  // namespace vellumo::compress
