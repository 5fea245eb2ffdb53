/*
 * Drains the calling thread's OpenSSL error queue into one string, each message cut to fit the
 * 256-byte buffer.
 */
#include "tls/openssl_error.hpp"

#include <openssl/err.h>

namespace vellumo::share {

std::string openssl_error() {
    std::string out;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!out.empty()) out += "; ";
        out += buf;
    }
    return out.empty() ? std::string("unknown TLS error") : out;
}

}  // namespace vellumo::share
