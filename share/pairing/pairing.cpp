/*
 * Draws pairing codes and tokens and makes and checks the proofs based on a code.
 * check_client_proof tests the window, stretches the code into a key, recomputes the client's
 * proof and compares; on success it returns the key, so server_proof needs no second Argon2 run.
 * `first` and `second` enter both the key's salt and the proof's message, so both sides must pass
 * the same values in the same order.
 */
#include "pairing/pairing.hpp"

#include "pairing/hashing.hpp"
#include "platform/random.hpp"
#include "text/conversions.hpp"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace vellumo::share {

namespace {

// The length in front keeps the borders between parts: without it "ab" + "c" and "a" + "bc" would
// give the same bytes. A 22-byte label starts with seven zero bytes and 0x16.
void append_part(std::string& out, std::string_view part) {
    const std::uint64_t n = part.size();
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
    out.append(part);
}

}  // namespace

std::string random_symbols(std::size_t count) {
    constexpr unsigned kLimit = 240;  // 8 * 30: the bytes that map evenly onto the alphabet
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        // Eight spare bytes usually cover those rejected; if not, the outer loop draws again for
        // the symbols still missing.
        for (const std::uint8_t b : platform::random_bytes(count - out.size() + 8)) {
            if (b >= kLimit) continue;
            // Byte 35 gives 35 % 30 = 5, the symbol "7". Without the limit, bytes 240 to 255 would
            // make the first 16 symbols likelier than the rest.
            out.push_back(kPairingAlphabet[b % kPairingAlphabet.size()]);
            if (out.size() == count) break;
        }
    }
    return out;
}

std::string new_pairing_code() {
    const std::string s = random_symbols(8);
    return s.substr(0, 4) + "-" + s.substr(4);
}

std::string random_token() {
    return random_symbols(24);
}
std::string new_pairing_nonce() {
    return random_token();
}

PairingKey stretch_pairing_code(std::string_view code, std::string_view first, std::string_view second) {
    // Normalising here lets the shown form and the bare symbols lead to the same key.
    const std::string normalized = normalize_pairing_code(code);
    std::string salt_input;
    append_part(salt_input, first);
    append_part(salt_input, second);
    const auto salt = sha256(salt_input);
    PairingKey key{};
    const int rc = argon2id_hash_raw(kArgonPasses, kArgonMemoryKiB, kArgonLanes, normalized.data(), normalized.size(),
                                     salt.data(), salt.size(), key.data(), key.size());
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("could not stretch the pairing code: ") + argon2_error_message(rc));
    return key;
}

// The label keeps the two directions apart: with the same key and inputs, a client's proof sent
// back does not pass as the server's.
std::string pair_proof_hmac(std::string_view label, const PairingKey& key, std::string_view first,
                            std::string_view second) {
    std::string message;
    append_part(message, label);
    append_part(message, first);
    append_part(message, second);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &len);
    return hex_lower(std::span<const std::uint8_t>(mac, len));
}

std::string client_proof(const PairingKey& key, std::string_view first, std::string_view second) {
    return pair_proof_hmac(kClientLabel, key, first, second);
}
std::string server_proof(const PairingKey& key, std::string_view first, std::string_view second) {
    return pair_proof_hmac(kServerLabel, key, first, second);
}
// Each call from the code costs a full Argon2 run; a caller that already has the key should use
// the overload that takes it.
std::string client_proof(std::string_view code, std::string_view first, std::string_view second) {
    return client_proof(stretch_pairing_code(code, first, second), first, second);
}
std::string server_proof(std::string_view code, std::string_view first, std::string_view second) {
    return server_proof(stretch_pairing_code(code, first, second), first, second);
}

bool proofs_equal(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads a.size() bytes from both texts, so the lengths must agree first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The age is measured on the steady clock, so setting the system time neither extends nor shortens
// the window.
PairingWindow new_pairing_window(std::chrono::steady_clock::time_point now) {
    PairingWindow w;
    w.code = new_pairing_code();
    w.normalized = normalize_pairing_code(w.code);
    w.created = now;
    return w;
}

bool window_open(const PairingWindow& window, std::chrono::steady_clock::time_point now) {
    return window.attempts_left > 0 && now - window.created <= kPairingWindowAge;
}

ProofCheck check_client_proof(PairingWindow& window, std::string_view first, std::string_view second,
                              std::string_view proof, std::chrono::steady_clock::time_point now) {
    ProofCheck out;
    // Tested before the stretching, so a closed window costs no Argon2 run. It also ensures
    // attempts_left is above 0, so the unsigned decrement below cannot wrap.
    if (!window_open(window, now)) {
        out.refusal = refusal::Expired{};
        return out;
    }
    const PairingKey key = stretch_pairing_code(window.normalized, first, second);
    if (!proofs_equal(client_proof(key, first, second), proof)) {
        // Starting from 3, wrong proofs report 2, 1 and 0 attempts left; the call after that finds
        // the window closed and answers Expired.
        --window.attempts_left;
        out.refusal = refusal::Incorrect{window.attempts_left};
        return out;
    }
    out.key = key;
    return out;
}

Said pairing_refusal_said(const PairingRefusal& r) {
    if (std::holds_alternative<refusal::NotPairing>(r)) return said("share.pair.notPairing");
    if (std::holds_alternative<refusal::Expired>(r)) return said("share.pair.expired");
    // Only Incorrect is left at this point. A new alternative in the variant needs its own test
    // above, or std::get throws.
    return said_with_u32(said("share.pair.incorrect"), "count", std::get<refusal::Incorrect>(r).attempts_left);
}

}  // namespace vellumo::share
