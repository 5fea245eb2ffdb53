// The host's TLS identity: one self-signed certificate (EC P-256, ECDSA with
// SHA-256, the DNS name "vellumo-host") and its key, kept in the office folder's
// "identity" folder as "cert.pem", "key.pem" (PKCS#8) and a "README.txt" for
// people who find the folder. Peers pin its fingerprint when they pair, so it never
// changes while the files last.
//
// Files are written privately and atomically (store/private_file.hpp): the folder
// 0700, each file 0600 through a temporary file, the key before the certificate,
// whatever the umask.
//
// Runs on the thread that starts hosting; no lock.
#pragma once

#include "forms/base64.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace vellumo::share {

inline constexpr std::string_view kHostName = "vellumo-host";
extern const std::string_view kIdentityReadme;

enum class KeyFormat { Pkcs8, Sec1, Pkcs1 };

struct HostIdentity {
    Bytes certificate;  // DER
    Bytes private_key;  // DER
    KeyFormat key_format = KeyFormat::Pkcs8;
    std::string fingerprint;  // SHA-256 of the certificate's DER, 64 lower-case hex digits
};

// The certificate's fingerprint.
std::string certificate_fingerprint(std::span<const std::uint8_t> der);

// When "cert.pem" and "key.pem" both exist they are read (WireError Io when they
// cannot be, Protocol for what parse_identity_pem refuses): a broken identity is
// reported, never replaced, since replacing it would break every pairing.
// Otherwise a new identity is made and written (WireError Protocol "could not
// create a certificate: {}" or Io).
HostIdentity load_or_create_identity(const std::filesystem::path& office_dir);

// The identity from the two PEM texts: the blocks "CERTIFICATE" and "PRIVATE KEY"
// (read_pem_block's texts), the key classified as PKCS#8, SEC1 or PKCS#1 ("bad
// private key: {}" otherwise).
HostIdentity parse_identity_pem(std::string_view cert_pem, std::string_view key_pem);

}  // namespace vellumo::share
