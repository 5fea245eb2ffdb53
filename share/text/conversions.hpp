// The sharing library's small text rules, in one place so every module applies the
// same one. Each walks its input as Unicode scalar values (a byte sequence that is
// not valid UTF-8 counts as U+FFFD) and never fails.
//
// Character properties and case mapping come from ICU.
//
// Any thread; pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vellumo::share {

// Keeps ASCII letters and digits, upper-cases a-z, drops everything else
// ("abcd-2345" and " ab cd 23 45 " give "ABCD2345"; "é" is dropped).
std::string normalize_pairing_code(std::string_view text);

// Keeps ASCII letters and digits as they are, drops everything else ("../d1" -> "d1").
std::string keep_ascii_alphanumerics(std::string_view text);

// Replaces " * : < > ? | and the control characters U+0000-U+001F, U+007F-U+009F by
// "_"; keeps everything else, "/" and "\" included.
std::string replace_unsafe_file_chars(std::string_view text);

// Keeps characters that are Alphabetic or of the general category Nd, Nl or No;
// replaces every other character by "-".
std::string dash_non_alphanumerics(std::string_view text);

// Drops every character with the White_Space property.
std::string strip_whitespace(std::string_view text);

// Drops White_Space characters at both ends.
std::string trim_whitespace(std::string_view text);

// Two lower-case hexadecimal digits per byte ("00ab0f").
std::string hex_lower(std::span<const std::uint8_t> bytes);

// Full Unicode lower-casing (default mapping; a capital sigma at the end of a word
// becomes the final sigma).
std::string lowercase(std::string_view text);

// True when `a` comes before `b` after both are lower-cased, comparing the UTF-8 bytes.
bool compare_names_lowercase(std::string_view a, std::string_view b);

// The first `count` characters (scalar values) of the text; never cuts inside one.
std::string cut_chars(std::string_view text, std::size_t count);

// The name a pairing computer gave, as the office keeps it: trimmed, cut to its
// first 80 characters, "Computer" when nothing is left.
std::string clean_device_name(std::string_view name);

}  // namespace vellumo::share
