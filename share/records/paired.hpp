// The remembered hosts of the client side: "paired.json" in the data folder's
// "share" folder, one JSON array of PairedHost in the order the hosts were last
// paired.
//
// PairedHost {"fingerprint", "device_token", "office", "server", "address":
//   string|null}: the first four required; "address" may be left out or null (no
//   address), in the array form too; fewer than four values are refused with
//   "invalid length {n}, expected struct PairedHost with 5 elements", a sixth with
//   "trailing characters". The list: "invalid type: ..., expected a sequence".
//
// The records here hold the "device_token" exactly as it stands in the file; the
// store (store/paired_store.hpp) protects and unprotects it. Written with two
// spaces of indentation, every key, no line break at the end.
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

struct PairedHost {
    std::string fingerprint;  // SHA-256 of the host's certificate, 64 lower-case hex digits
    std::string device_token;
    std::string office;
    std::string server;
    std::optional<std::string> address;  // "192.168.1.20:7374", "[fe80::1]:7374"

    bool operator==(const PairedHost&) const = default;
};

template <>
struct Codec<PairedHost> {
    static PairedHost read(Cursor& c);
    static void write(Writer& w, const PairedHost& h);
};

// The file's text to its list; throws FormError (with its place).
std::vector<PairedHost> parse_paired_hosts(std::string_view text);
// The list as the file's text ("[]" when empty).
std::string serialize_paired_hosts(const std::vector<PairedHost>& hosts);

}  // namespace vellumo::share
