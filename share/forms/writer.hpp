// The JSON writer of the sharing forms.
//
// Compact by default (no blanks or line breaks: messages, markup files, results for
// the web interface); with an indent of 2, one member or element per line, indented
// by two spaces per level, "key": value, empty containers as {} and [], and no line
// break at the end (office.json, paired.json).
//
// Strings are written as UTF-8; only the quotation mark, the backslash and the
// control characters below U+0020 are escaped (\b \t \n \f \r, the others as \u00xx
// in lower case). Integers are plain decimals; floats take float_text() so that they
// read back as floats (1.0 stays 1.0); a float that is not finite is written null.
// A free value's objects come out with their keys in ascending byte order.
//
// Commas are placed by the writer: call key() before each member's value.
//
// One writer per output, on one thread.
#pragma once

#include "forms/base64.hpp"
#include "forms/value.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

class Writer {
public:
    explicit Writer(std::string& out, int indent = 0) : out_(out), indent_(indent) {}

    void begin_object();
    void end_object();
    void key(std::string_view name);
    void begin_array();
    void end_array();

    void null();
    void boolean(bool v);
    void u64(std::uint64_t v);
    void i64(std::int64_t v);
    void f64(double v);
    void string(std::string_view v);
    // A byte field: padded standard Base64 as a JSON string.
    void bytes(std::span<const std::uint8_t> v);
    void free(const FreeValue& v);

    std::string& out() { return out_; }

private:
    void before_value();
    void newline(std::size_t level);
    struct Level {
        bool first = true;
    };
    std::string& out_;
    int indent_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

// Appends `v` as a JSON string (quotes included).
void append_json_string(std::string& out, std::string_view v);

}  // namespace vellumo::share
