/*
 * Builds user-facing messages and converts them to and from JSON. A message starts from a key and
 * passes by value through the helpers, each of which sets one parameter and returns it, so calls
 * can be nested.
 */
#include "protocol/said.hpp"

namespace vellumo::share {

Said said(std::string key) { return Said{std::move(key), {}}; }

Said said_with_param(Said s, std::string_view name, std::string value) {
    s.params[std::string(name)] = std::move(value);
    return s;
}

Said said_with_str(Said s, std::string_view name, std::string_view value) {
    s.params[std::string(name)] = std::string(value);
    return s;
}

Said said_with_u64(Said s, std::string_view name, std::uint64_t value) {
    s.params[std::string(name)] = value;
    return s;
}

Said said_with_u32(Said s, std::string_view name, std::uint32_t value) {
    // Widened so that the map holds the same integer type as said_with_u64 stores.
    s.params[std::string(name)] = static_cast<std::uint64_t>(value);
    return s;
}

namespace {

const RecordForm<Said>& form() {
    static const RecordForm<Said> f{"struct Said",
                                    {field<&Said::key>("key"), field<&Said::params>("params", Presence::Defaulted)}};
    return f;
}

}  // namespace

Said Codec<Said>::read(Cursor& c) { return read_record(c, form()); }

// Written by hand because "params" is left out when empty; the form above serves only reading.
void Codec<Said>::write(Writer& w, const Said& s) {
    w.begin_object();
    w.key("key");
    w.string(s.key);
    if (!s.params.empty()) {
        w.key("params");
        Codec<FreeMap>::write(w, s.params);
    }
    w.end_object();
}

}  // namespace vellumo::share
