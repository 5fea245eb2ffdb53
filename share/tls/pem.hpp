// PEM blocks (RFC 7468) of the host's identity files.
//
// Any thread; pure functions.
#pragma once

#include "forms/base64.hpp"

#include <string>
#include <string_view>

namespace vellumo::share {

// The DER bytes of the first block with `label` in `text`. Text around the block,
// white space inside it and further blocks are ignored; decoding stops at the
// first "=" and drops leftover bits. Throws WireError Protocol: "no {label} block",
// "unterminated {label} block" (no end line after the begin line), "malformed
// {label} block" (a character outside the Base64 alphabet before the first "=").
Bytes read_pem_block(std::string_view text, std::string_view label);

// The block as this program writes it: the begin line, the Base64 in lines of 64
// characters, the end line, every line ended by CR LF.
std::string write_pem_block(std::span<const std::uint8_t> der, std::string_view label);

}  // namespace vellumo::share
