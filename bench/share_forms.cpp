// Reading a large save_document request into its record: throughput and peak memory.
//
//   share_forms generate FILE MB [args-first]   writes a request whose body is MB
//                                               megabytes, mostly a Base64 payload
//   share_forms read FILE                       reads the body and its record; prints
//                                               seconds, MB/s and peak RSS / body size
// Figures only; nothing here passes or fails.
#include "protocol/envelope.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

using namespace vellumo::share;

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "generate") {
        const std::size_t body_mb = std::stoul(argv[3]);
        const bool args_first = argc >= 5;
        Bytes payload(body_mb * 1000 * 1000 / 4 * 3);
        std::mt19937_64 rng(1);
        for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
        std::string body;
        if (args_first) {
            body = R"({"id":1,"command":{"args":{"id":"doc-1","base_version":41,"bytes":")" + base64_encode(payload) +
                   R"("},"command":"save_document"}})";
        } else {
            body = serialize_request(Request{1, cmd::SaveDocument{"doc-1", 41, std::move(payload)}});
        }
        std::ofstream(argv[2], std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
        // The Base64 text alone, for base64 -d.
        const auto start = body.find(R"("bytes":")") + 9;
        const auto end = body.find('"', start);
        std::ofstream(std::string(argv[2]) + ".b64", std::ios::binary)
            .write(body.data() + start, static_cast<std::streamsize>(end - start));
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "read") {
        std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
        std::string body(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(body.data(), static_cast<std::streamsize>(body.size()));
        const auto t0 = std::chrono::steady_clock::now();
        const Request r = parse_request(body);
        const auto t1 = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double peak = static_cast<double>(u.ru_maxrss) * 1024.0;
        std::printf("body %.1f MB, payload %.1f MB decoded, read in %.3f s (%.0f MB/s of body), peak RSS %.1f MB = %.2f x body\n",
                    body.size() / 1e6, std::get<cmd::SaveDocument>(r.command).bytes.size() / 1e6, seconds,
                    body.size() / 1e6 / seconds, peak / 1e6, peak / static_cast<double>(body.size()));
        return 0;
    }
    std::cerr << "usage: share_forms generate FILE MB [args-first] | read FILE\n";
    return 2;
}
