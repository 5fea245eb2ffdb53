/*
 * Turns one in-memory JSON tree into another: to_free builds a FreeValue from a Buffered, and
 * from_argument builds a Buffered from an ordered_json through the recursive convert. Both leave
 * one value for each key, the last one met: to_free by overwriting, convert by sorting and
 * erasing. Nesting is counted in convert alone, so to_free recurses as deep as the tree it is
 * given.
 */
#include "forms/value.hpp"

#include "forms/error.hpp"

#include <algorithm>

namespace vellumo::share {

FreeValue to_free(const Buffered& v) {
    switch (v.kind) {
    case Buffered::Kind::Null: return nullptr;
    case Buffered::Kind::Bool: return v.boolean;
    case Buffered::Kind::Unsigned: return v.u;
    case Buffered::Kind::Signed: return v.i;
    case Buffered::Kind::Float: return v.f;
    // The copy frees the result from the text read, which str() may still be viewing.
    case Buffered::Kind::String: return std::string(v.str());
    case Buffered::Kind::Array: {
        FreeValue out = FreeValue::array();
        for (const auto& item : v.items) out.push_back(to_free(item));
        return out;
    }
    case Buffered::Kind::Object: {
        FreeValue out = FreeValue::object();
        for (const auto& [key, item] : v.members) out[key] = to_free(item);
        return out;
    }
    }
    return nullptr;
}

namespace {

Buffered convert(const nlohmann::ordered_json& v, std::size_t depth) {
    Buffered out;
    using T = nlohmann::ordered_json::value_t;
    switch (v.type()) {
    case T::null:
    case T::discarded: break;
    case T::boolean: out.kind = Buffered::Kind::Bool; out.boolean = v.get<bool>(); break;
    case T::number_unsigned: out.kind = Buffered::Kind::Unsigned; out.u = v.get<std::uint64_t>(); break;
    case T::number_integer: {
        const auto n = v.get<std::int64_t>();
        // A signed type may still hold 5, which must become Unsigned; Signed is left for values
        // below zero.
        if (n >= 0) {
            out.kind = Buffered::Kind::Unsigned;
            out.u = static_cast<std::uint64_t>(n);
        } else {
            out.kind = Buffered::Kind::Signed;
            out.i = n;
        }
        break;
    }
    case T::number_float: out.kind = Buffered::Kind::Float; out.f = v.get<double>(); break;
    case T::string: out.kind = Buffered::Kind::String; out.text = v.get_ref<const std::string&>(); break;
    case T::binary: break;
    case T::array:
        // depth counts the containers around this one: 127 nested arrays pass, and one more, met
        // at depth 127, throws.
        if (depth >= kMaxDepth) throw FormError("recursion limit exceeded");
        out.kind = Buffered::Kind::Array;
        out.items.reserve(v.size());
        for (const auto& item : v) out.items.push_back(convert(item, depth + 1));
        break;
    case T::object:
        if (depth >= kMaxDepth) throw FormError("recursion limit exceeded");
        out.kind = Buffered::Kind::Object;
        for (auto it = v.begin(); it != v.end(); ++it) out.members.push_back({it.key(), convert(it.value(), depth + 1)});
        // Byte order; a key given twice keeps its last value.
        std::stable_sort(out.members.begin(), out.members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The stable sort left equal keys in order of arrival, so erasing the earlier of a pair
        // keeps the last. i stays put after an erase: a=1, a=2, a=3 shrinks to a=3.
        for (std::size_t i = 0; i + 1 < out.members.size();) {
            if (out.members[i].first == out.members[i + 1].first)
                out.members.erase(out.members.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        break;
    }
    return out;
}

}  // namespace

Buffered from_argument(const nlohmann::ordered_json& value) { return convert(value, 0); }

}  // namespace vellumo::share
