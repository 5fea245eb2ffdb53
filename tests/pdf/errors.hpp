#pragma once

#include "app/reply.hpp"

#include <string>

namespace fixtures {

// The text of the CommandError that `f` throws, or "<no error>".
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const vellumo::app::CommandError& e) {
        return e.what();
    }
    return "<no error>";
}

inline bool starts_with(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace fixtures
