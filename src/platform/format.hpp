// A small stand-in for std::format, which this compiler lacks: replaces each
// "{}" of the pattern, in order, with the next argument as text. Numbers are
// written in decimal, text as it is; "{{" and "}}" are not special.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace vellumo {

namespace detail {

inline std::string as_text(std::string_view s) { return std::string(s); }
inline std::string as_text(const std::string& s) { return s; }
inline std::string as_text(const char* s) { return s ? s : ""; }
inline std::string as_text(char c) { return std::string(1, c); }
inline std::string as_text(bool b) { return b ? "true" : "false"; }
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string as_text(T v) {
    return std::to_string(v);
}

}  // namespace detail

template <typename... A>
std::string format(std::string_view pattern, const A&... args) {
    const std::string texts[] = {detail::as_text(args)..., std::string()};
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next < sizeof...(A)) {
            out += texts[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace vellumo
