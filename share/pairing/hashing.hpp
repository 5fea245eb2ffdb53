// How the office book keeps secrets: passwords as Argon2id PHC strings (made with a
// fresh random salt each time), device tokens as their SHA-256 digest in hex.
//
// Argon2id parameters: version 19, 19,456 KiB, 2 passes, 1 lane, 32-byte output,
// 16-byte salt: "$argon2id$v=19$m=19456,t=2,p=1${salt}${hash}" (97 characters).
//
// Any thread; a hash takes about 19 MiB and tens of milliseconds on the caller's
// thread, so it is made only when a password is set or checked. At most
// kArgonAtOnce runs go at once in the process (a burst of sign-ins waits its turn),
// and each run's memory is mapped for it and given back to the system after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellumo::share {

inline constexpr std::uint32_t kArgonMemoryKiB = 19456;
inline constexpr std::uint32_t kArgonPasses = 2;
inline constexpr std::uint32_t kArgonLanes = 1;
inline constexpr std::ptrdiff_t kArgonAtOnce = 4;

// 64 lower-case hexadecimal digits of SHA-256 over the token's bytes.
std::string token_hash(std::string_view token);

// The PHC string of a new hash. Throws std::runtime_error "could not hash password:
// {the library's message}".
std::string argon2_hash_password(std::string_view password);
// The same with a given salt (tests compare it with another Argon2 implementation).
std::string argon2_hash_password_with_salt(std::string_view password, std::span<const std::uint8_t> salt);

// True when `password` matches the stored PHC string. With no stored hash (an
// unknown login) the password is checked against a fixed decoy hash and false is
// answered, so a missing login costs the same time as a wrong password. A stored
// string that is not a valid hash answers false.
bool verify_password(const std::optional<std::string>& stored, std::string_view password);

// SHA-256 of the bytes.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace vellumo::share
