#include "pairing/hashing.hpp"

#include "platform/random.hpp"
#include "text/conversions.hpp"

#include <argon2.h>
#include <openssl/sha.h>

#include <vector>

namespace vellumo::share {

namespace {

constexpr std::size_t kSalt = 16, kHash = 32;

// A hash of a password nobody has, with the same parameters, so that checking a
// missing login runs the same Argon2 work as checking a wrong password.
constexpr const char* kDecoy =
    "$argon2id$v=19$m=19456,t=2,p=1$dmVsbHVtb2RlY295c2FsdDE$C1OGdidFv4lYUsEsK0ZZxiV1MkLxBqkD6exuYrh83ro";

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> out{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
    return out;
}

std::string token_hash(std::string_view token) {
    return hex_lower(sha256(token));
}

std::string argon2_hash_password_with_salt(std::string_view password, std::span<const std::uint8_t> salt) {
    std::string encoded(argon2_encodedlen(kArgonPasses, kArgonMemoryKiB, kArgonLanes,
                                          static_cast<std::uint32_t>(salt.size()), kHash, Argon2_id),
                        '\0');
    const int rc = argon2id_hash_encoded(kArgonPasses, kArgonMemoryKiB, kArgonLanes, password.data(), password.size(),
                                         salt.data(), salt.size(), kHash, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) throw std::runtime_error(std::string("could not hash password: ") + argon2_error_message(rc));
    encoded.resize(encoded.find('\0'));
    return encoded;
}

std::string argon2_hash_password(std::string_view password) {
    return argon2_hash_password_with_salt(password, platform::random_bytes(kSalt));
}

bool verify_password(const std::optional<std::string>& stored, std::string_view password) {
    const char* hash = stored ? stored->c_str() : kDecoy;
    const bool ok = argon2id_verify(hash, password.data(), password.size()) == ARGON2_OK;
    return stored && ok;
}

}  // namespace vellumo::share
