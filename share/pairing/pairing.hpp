// Pairing: the random codes and tokens, the host's pairing window, and the proofs
// by which the two computers show each other that they know the code without
// sending it.
//
// Alphabet: 30 upper-case symbols that are hard to confuse on a screen
// ("23456789ABCDEFGHJKLMNPQRTUVWXY"). Symbols are drawn by rejection sampling
// (random bytes of 240 and above are drawn again), so each is equally likely.
// Code: 8 symbols, shown "ABCD-EFGH". Token: 24 symbols (nonces, device tokens).
//
// Proof: HMAC-SHA256 over [len(label) label len(first) first len(second) second]
// (lengths as 8-byte big-endian counts, the labels 22 ASCII bytes), as 64
// lower-case hex digits; the first input is the host certificate's fingerprint, the
// second the client's nonce. The HMAC key is the normalised code stretched with
// Argon2id (the password parameters of hashing.hpp, 32 bytes) over a salt of
// SHA-256 of [len(first) first len(second) second]: a party that sees one proof
// cannot try all 30^8 codes offline in the window's five minutes.
//
// Any thread; the window is changed only under the host's lock.
#pragma once

#include "protocol/said.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vellumo::share {

inline constexpr std::string_view kPairingAlphabet = "23456789ABCDEFGHJKLMNPQRTUVWXY";
inline constexpr std::string_view kClientLabel = "vellumo-pair-client-v1";
inline constexpr std::string_view kServerLabel = "vellumo-pair-server-v1";
inline constexpr std::chrono::seconds kPairingWindowAge{300};
inline constexpr std::uint32_t kPairingAttempts = 3;

// `count` symbols of the alphabet from the system's random source.
std::string random_symbols(std::size_t count);
std::string new_pairing_code();   // "ABCD-EFGH"
std::string random_token();       // 24 symbols
std::string new_pairing_nonce();  // random_token()

using PairingKey = std::array<std::uint8_t, 32>;

// The HMAC key of a pairing attempt: the code (any form; normalised here)
// stretched with Argon2id. Throws std::runtime_error when Argon2 fails.
PairingKey stretch_pairing_code(std::string_view code, std::string_view first, std::string_view second);

std::string pair_proof_hmac(std::string_view label, const PairingKey& key, std::string_view first,
                            std::string_view second);
std::string client_proof(const PairingKey& key, std::string_view first, std::string_view second);
std::string server_proof(const PairingKey& key, std::string_view first, std::string_view second);
// The same from the code, stretching it first.
std::string client_proof(std::string_view code, std::string_view first, std::string_view second);
std::string server_proof(std::string_view code, std::string_view first, std::string_view second);

// Equal texts, compared in constant time for texts of one length.
bool proofs_equal(std::string_view a, std::string_view b);

struct PairingWindow {
    std::string code;        // shown form
    std::string normalized;  // its 8 symbols
    std::chrono::steady_clock::time_point created;
    std::uint32_t attempts_left = kPairingAttempts;
};

PairingWindow new_pairing_window(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Open: attempts left and at most 300 s old (exactly 300 s still counts).
bool window_open(const PairingWindow& window, std::chrono::steady_clock::time_point now);

namespace refusal {
struct NotPairing {
    bool operator==(const NotPairing&) const = default;
};
struct Expired {
    bool operator==(const Expired&) const = default;
};
struct Incorrect {
    std::uint32_t attempts_left = 0;
    bool operator==(const Incorrect&) const = default;
};
}  // namespace refusal
using PairingRefusal = std::variant<refusal::NotPairing, refusal::Expired, refusal::Incorrect>;

// Checks a client's proof against the window: Expired when the window is too old or
// used up (attempts unchanged); Incorrect with the attempts now left when the proof
// is wrong (one attempt taken); none when it is right. Also gives the key used, so
// that the host answers with server_proof under the same key.
struct ProofCheck {
    std::optional<PairingRefusal> refusal;
    std::optional<PairingKey> key;
};
ProofCheck check_client_proof(PairingWindow& window, std::string_view first, std::string_view second,
                              std::string_view proof,
                              std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// "share.pair.notPairing", "share.pair.expired", "share.pair.incorrect" {count}.
Said pairing_refusal_said(const PairingRefusal& refusal);

}  // namespace vellumo::share
