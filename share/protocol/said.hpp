// Said: a user-facing text of the sharing protocol, as a dotted message key with
// named values ({"key":"share.err.protocol","params":{"ours":1,"theirs":2}}).
//
// The parameters are kept in ascending byte order of their names; setting a name
// again replaces its value in place. Written compactly: "key", then "params" only
// when there is at least one parameter. Read as a record "struct Said" (object, or
// [key] / [key, params]): "key" a string, required; "params" a map of any JSON values,
// empty when missing (null is refused), a name given twice keeping its last value.
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <string>
#include <string_view>

namespace vellumo::share {

struct Said {
    std::string key;
    FreeMap params;

    bool operator==(const Said&) const = default;
};

Said said(std::string key);
Said said_with_param(Said s, std::string_view name, std::string value);
Said said_with_str(Said s, std::string_view name, std::string_view value);
Said said_with_u64(Said s, std::string_view name, std::uint64_t value);
Said said_with_u32(Said s, std::string_view name, std::uint32_t value);

template <>
struct Codec<Said> {
    static Said read(Cursor& c);
    static void write(Writer& w, const Said& s);
};

}  // namespace vellumo::share
