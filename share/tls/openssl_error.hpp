// The text of OpenSSL's error queue on this thread.
//
// Any thread (OpenSSL's error queue is per thread).
#pragma once

#include <string>

namespace vellumo::share {

// Every error waiting in this thread's OpenSSL queue, oldest first, joined by "; ",
// and the queue left empty (so a later failure does not report this one's causes).
// "unknown TLS error" when the queue held nothing.
std::string openssl_error();

}  // namespace vellumo::share
