/*
 * Makes, stores and loads the key and certificate a host presents. Loading reads both PEM files
 * and parses them; when either is absent, a new pair is generated, written key first, and passed
 * through the same parser, so both paths yield an identity built the same way. OpenSSL failures
 * become Protocol errors carrying the drained error queue, while file failures become Io errors.
 */
#include "tls/identity.hpp"
#include "tls/openssl_error.hpp"

#include "pairing/hashing.hpp"
#include "protocol/wire_error.hpp"
#include "store/private_file.hpp"
#include "text/conversions.hpp"
#include "tls/pem.hpp"

#include "platform/text.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <system_error>

namespace vellumo::share {

namespace fs = std::filesystem;

const std::string_view kIdentityReadme =
    "This folder holds the private key that identifies this computer as the Vellumo host for its office.\n"
    "\n"
    "Do not copy or email it. If it is lost, no document is affected: a new key is created and the other computers "
    "pair again.\n";

namespace {

// The free function is a template argument, so the deleter holds no state, and unique_ptr skips it
// for a null pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using P8 = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Deleter<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;

[[noreturn]] void create_failed() {
    throw WireError::protocol("could not create a certificate: " + openssl_error());
}

// Runs an i2d-style encoder. Given a null pointer, OpenSSL allocates the buffer and returns its
// length; the bytes are copied out so that the buffer can go back through OPENSSL_free.
template <typename Encode>
Bytes der_of(Encode&& encode) {
    unsigned char* raw = nullptr;
    const int n = encode(&raw);
    if (n <= 0) create_failed();
    Bytes out(raw, raw + n);
    OPENSSL_free(raw);
    return out;
}

// A new key and its self-signed certificate, as PEM texts (key, certificate).
std::pair<std::string, std::string> make_identity() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) create_failed();
    Cert cert(X509_new());
    if (!cert) create_failed();
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) create_failed();
    serial[0] &= 0x7F;  // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    // The number is written into the certificate's own serial field, so sn is borrowed and must
    // not be freed.
    ASN1_INTEGER* sn = bn ? BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) : nullptr;
    BN_free(bn);
    if (!sn) create_failed();
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The steps run in order and stop at the first failure. The common name must be in place
    // before the subject is copied as issuer, which is what makes the certificate self-issued.
    // Validity starts 86400 seconds (one day) before now and ends 36500 days after it.
    if (X509_set_version(cert.get(), X509_VERSION_3) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kHostName.data()),
                                   static_cast<int>(kHostName.size()), -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1 || !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400) ||
        !X509_time_adj_ex(X509_getm_notAfter(cert.get()), 36500, 0, nullptr) ||
        X509_set_pubkey(cert.get(), key.get()) != 1)
        create_failed();
    const std::string san = "DNS:" + std::string(kHostName);
    Ext ext(X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, san.c_str()));
    // X509_add_ext stores a duplicate, so ext still frees its own object.
    if (!ext || X509_add_ext(cert.get(), ext.get(), -1) != 1) create_failed();
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) create_failed();

    const Bytes cert_der = der_of([&](unsigned char** out) { return i2d_X509(cert.get(), out); });
    P8 p8(EVP_PKEY2PKCS8(key.get()));
    if (!p8) create_failed();
    const Bytes key_der = der_of([&](unsigned char** out) { return i2d_PKCS8_PRIV_KEY_INFO(p8.get(), out); });
    return {write_pem_block(key_der, "PRIVATE KEY"), write_pem_block(cert_der, "CERTIFICATE")};
}

// Every failure here leaves as WireError Io, including a file that vanished after the caller's
// existence check (ENOENT) and text that is not UTF-8.
std::string read_text(const fs::path& path) {
    try {
        std::optional<std::string> text = read_file_if_present(path);
        if (!text) throw std::system_error(ENOENT, std::generic_category());
        if (!platform::is_valid_utf8(*text)) throw std::runtime_error("stream did not contain valid UTF-8");
        return *text;
    } catch (const std::exception& e) {
        throw WireError::io(e.what());
    }
}

}  // namespace

// The cast only views the DER bytes as characters for sha256. The pin check in the TLS stream uses
// this same function, so both sides compare the same hex form.
std::string certificate_fingerprint(std::span<const std::uint8_t> der) {
    return hex_lower(sha256(std::string_view(reinterpret_cast<const char*>(der.data()), der.size())));
}

HostIdentity parse_identity_pem(std::string_view cert_pem, std::string_view key_pem) {
    HostIdentity id;
    id.certificate = read_pem_block(cert_pem, "CERTIFICATE");
    id.private_key = read_pem_block(key_pem, "PRIVATE KEY");
    const unsigned char* p = id.private_key.data();
    const long n = static_cast<long>(id.private_key.size());
    // d2i advances p past what it consumed, so p must land exactly on the end: PKCS#8 with
    // trailing bytes does not match here. Each later attempt resets p to the start first.
    if (P8 p8(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, n)); p8 && p == id.private_key.data() + n) {
        id.key_format = KeyFormat::Pkcs8;
    } else if (p = id.private_key.data(); Key ec{d2i_PrivateKey(EVP_PKEY_EC, nullptr, &p, n)}) {
        id.key_format = KeyFormat::Sec1;
    } else if (p = id.private_key.data(); Key rsa{d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, n)}) {
        id.key_format = KeyFormat::Pkcs1;
    } else {
        throw WireError::protocol("bad private key: " + openssl_error());
    }
    // Attempts that failed before the matching one leave entries in OpenSSL's queue; left there,
    // they would show up in the text of a later, unrelated error.
    ERR_clear_error();
    id.fingerprint = certificate_fingerprint(id.certificate);
    return id;
}

HostIdentity load_or_create_identity(const fs::path& office_dir) {
    const fs::path folder = office_dir / "identity";
    const fs::path cert_path = folder / "cert.pem", key_path = folder / "key.pem";
    std::error_code ec1, ec2;
    // An exists call that fails counts as "present". An unreadable folder therefore leads to the
    // reading branch and its error, not to a new identity written over the old one.
    const bool have_cert = fs::exists(cert_path, ec1) || ec1, have_key = fs::exists(key_path, ec2) || ec2;
    if (have_cert && have_key) {
        const std::string cert = read_text(cert_path);
        const std::string key = read_text(key_path);
        return parse_identity_pem(cert, key);
    }
    const auto [key_pem, cert_pem] = make_identity();
    try {
        // The key first: a certificate never stands without the key it belongs to.
        write_private_file(key_path, "key.pem.tmp", key_pem);
        // If writing stops between the two files, only the key stands, and the next start finds no
        // certificate and makes a fresh pair.
        write_private_file(cert_path, "cert.pem.tmp", cert_pem);
        write_private_file(folder / "README.txt", "README.txt.tmp", kIdentityReadme);
    } catch (const std::exception& e) {
        throw WireError::io(e.what());
    }
    return parse_identity_pem(cert_pem, key_pem);
}

}  // namespace vellumo::share
