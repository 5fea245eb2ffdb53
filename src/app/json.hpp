// Parsing JSON that comes from outside the program (request bodies, update
// manifests, stored files) with a bound on its nesting.
//
// A value nested deeper than the bound is refused while it is parsed, before
// any of it is built, so that nothing later (copies, comparisons, dumps, which
// recurse over the value) can run out of stack on it.
//
// Any thread.
#pragma once

#include "app/reply.hpp"

#include <stdexcept>
#include <string_view>

namespace vellumo::app {

// The deepest nesting of arrays and objects accepted. Far above anything the
// program writes or reads (its deepest records nest about a dozen levels).
inline constexpr int kMaxJsonDepth = 512;

// A parse failure: bad syntax, or nesting past the bound. what() is one
// sentence: the parser's own text, or "JSON nested deeper than 512 levels".
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of `text`. Throws JsonError.
Json parse_json(std::string_view text, int max_depth = kMaxJsonDepth);

}  // namespace vellumo::app
