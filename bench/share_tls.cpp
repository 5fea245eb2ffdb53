// Benchmark helper of the sharing connection (figures only, see share_tls.sh):
//   share_tls identity DIR                  makes (or reads) a host identity in DIR
//   share_tls frames DIR SIZE COUNT         our client sends COUNT frames of SIZE body
//                                           bytes to our host over TLS on 127.0.0.1;
//                                           prints seconds, frames/s and MB/s
//   share_tls proof COUNT                   the time of one pairing proof (stretch + HMAC)
//   share_tls signin COUNT                  the time of one sign-in password check
#include "frames/frames.hpp"
#include "pairing/hashing.hpp"
#include "pairing/pairing.hpp"
#include "tls/identity.hpp"
#include "tls/stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

using namespace vellumo::share;
using Clock = std::chrono::steady_clock;

static double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "identity" && argc == 3) {
        std::cout << load_or_create_identity(argv[2]).fingerprint << "\n";
        return 0;
    }
    if (mode == "frames" && argc == 5) {
        const HostIdentity id = load_or_create_identity(argv[2]);
        const std::size_t size = std::stoul(argv[3]), count = std::stoul(argv[4]);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        const TlsConfig server = TlsConfig::server(id);
        std::size_t received = 0;
        std::thread host([&] {
            auto s = TlsStream::accept(::accept(listener, nullptr, nullptr), server);
            for (std::size_t i = 0; i < count; ++i) received += read_frame_body(*s, kFrameLimit).size();
        });
        const std::string body = "\"" + std::string(size - 2, 'a') + "\"";
        const auto t0 = Clock::now();
        auto c = TlsStream::connect("127.0.0.1", ntohs(a.sin_port), TlsConfig::client(id.fingerprint));
        for (std::size_t i = 0; i < count; ++i) write_frame(*c, body);
        host.join();
        const double s = seconds_since(t0);
        std::printf("%zu frames of %zu bytes: %.3f s, %.0f frames/s, %.1f MB/s (%s)\n", count, size, s, count / s,
                    received / s / 1e6, c->protocol_version().c_str());
        ::close(listener);
        return 0;
    }
    if ((mode == "proof" || mode == "signin") && argc == 3) {
        const int count = std::stoi(argv[2]);
        const std::string stored = argon2_hash_password("correct horse battery");
        const std::string fp(64, 'a'), nonce = random_token();
        const auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) {
            if (mode == "proof")
                (void)client_proof("ABCD-2345", fp, nonce);
            else
                (void)verify_password(stored, "correct horse battery");
        }
        std::printf("one %s: %.1f ms\n", mode == "proof" ? "pairing proof" : "sign-in check",
                    seconds_since(t0) * 1000 / count);
        return 0;
    }
    std::cerr << "usage: share_tls identity DIR | frames DIR SIZE COUNT | proof COUNT | signin COUNT\n";
    return 2;
}
