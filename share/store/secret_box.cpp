/*
 * Encrypts and decrypts short secrets with a key held in a file. protect and unprotect read the
 * key through read_key on each call; protect makes one when there is none, while unprotect then
 * answers none, as it does for a bad format or tag. The two must agree on the byte layout (nonce,
 * ciphertext, tag) and on the context, or the tag check fails.
 */
#include "store/secret_box.hpp"

#include "forms/base64.hpp"
#include "platform/random.hpp"
#include "store/private_file.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vellumo::share {

namespace {

constexpr std::size_t kKey = 32, kNonce = 12, kTag = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::vector<std::uint8_t>> read_key(const std::filesystem::path& file) {
    const std::optional<std::string> text = read_file_if_present(file);
    if (!text) return std::nullopt;
    // Thrown, not answered as none: none makes protect write a new key, after which values
    // protected under the old one would no longer open.
    if (text->size() != kKey) throw std::runtime_error("the key file " + file.string() + " is damaged");
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool is_protected(std::string_view stored) {
    return stored.starts_with(kProtectedPrefix);
}

std::string SecretBox::protect(std::string_view secret, std::string_view context) const {
    std::optional<std::vector<std::uint8_t>> key = read_key(key_file_);
    if (!key) {
        key = platform::random_bytes(kKey);
        write_private_file(key_file_, key_file_.filename().string() + ".tmp",
                           std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
    }
    // A new nonce for each call, as GCM must not use one twice under the same key. It fills the
    // first 12 bytes of the result, and resize keeps them. A 20-byte secret gives 12 + 20 + 16 =
    // 48 bytes, or 64 Base64 characters after the prefix.
    std::vector<std::uint8_t> out = platform::random_bytes(kNonce);
    out.resize(kNonce + secret.size() + kTag);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, m = 0;
    // The null output pointer marks context as associated data, which has to come before the
    // secret. The tag can be fetched only after Final.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), out.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes(context), static_cast<int>(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n, bytes(secret), static_cast<int>(secret.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + n, &m) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out.data() + kNonce + secret.size()) != 1)
        throw std::runtime_error("the secret could not be protected");
    std::string text(kProtectedPrefix);
    text += base64_encode(out);
    return text;
}

std::optional<std::string> SecretBox::unprotect(std::string_view stored, std::string_view context) const {
    if (!is_protected(stored)) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> key;
    try {
        key = read_key(key_file_);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!key) return std::nullopt;
    Bytes raw;
    try {
        raw = base64_decode(stored.substr(kProtectedPrefix.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Checked before the subtraction below, which would wrap around for fewer than 28 bytes;
    // exactly 28 is an empty secret.
    if (raw.size() < kNonce + kTag) return std::nullopt;
    const std::size_t len = raw.size() - kNonce - kTag;
    std::string secret(len, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, m = 0;
    unsigned char* plain = reinterpret_cast<unsigned char*>(secret.data());
    // The tag must be set before Final, which compares it. Decrypted bytes are already in secret
    // by then, so they are returned only once Final has answered 1.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), raw.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes(context), static_cast<int>(context.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain, &n, raw.data() + kNonce, static_cast<int>(len)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, raw.data() + kNonce + len) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain + n, &m) != 1)
        return std::nullopt;
    return secret;
}

}  // namespace vellumo::share
