// Protection of the secrets this computer keeps for itself (the device tokens of
// "paired.json"): AES-256-GCM under a random per-user key kept in a 0600 file in a
// 0700 folder. A protected value is the text "vellumo-protected:v1:" followed by
// the Base64 of the 12-byte nonce, the ciphertext and the 16-byte tag; `context`
// (the host's fingerprint) is bound in as associated data, so a value copied to
// another entry does not open.
//
// Any thread; each call reads the key file (or creates it, 0600, written atomically).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::share {

inline constexpr std::string_view kProtectedPrefix = "vellumo-protected:v1:";

bool is_protected(std::string_view stored);

class SecretBox {
public:
    explicit SecretBox(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

    // The protected text. Creates the key file when there is none. Throws
    // std::runtime_error / std::system_error when the key cannot be read or made.
    std::string protect(std::string_view secret, std::string_view context) const;

    // The secret, or none when the value does not open (no key, another key, damage,
    // another context).
    std::optional<std::string> unprotect(std::string_view stored, std::string_view context) const;

    const std::filesystem::path& key_file() const { return key_file_; }

private:
    std::filesystem::path key_file_;
};

}  // namespace vellumo::share
