// Benchmark of the office host on 127.0.0.1 (figures only; bench/share_host.sh):
// CLIENTS computers signed in at once (64 by default) through our client;
//   - news: ROUNDS notices; for each, the time from the change to the push reaching
//     every client (median and 99th percentile over the rounds);
//   - whoami: every client sends REQUESTS whoami calls at once; requests per second;
//   - beside them, in the same run, the frames per second of one connection
//     writing 1 KiB frames to a reader (the frame layer's own figure), as a ratio.
// Usage: share_host_bench DIR [CLIENTS] [ROUNDS] [REQUESTS]
#include "client/office_client.hpp"
#include "frames/frames.hpp"
#include "host/host_server.hpp"
#include "office/people.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

using namespace vellumo::share;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

static double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

static double frames_per_second(const HostIdentity& id, std::size_t count) {
    Listener listener = Listener::bind("127.0.0.1", 0);
    const TlsConfig server = TlsConfig::server(id);
    std::thread host([&] {
        auto s = TlsStream::accept(::accept(listener.fd(), nullptr, nullptr), server);
        for (std::size_t i = 0; i < count; ++i) read_frame_body(*s, kFrameLimit);
    });
    const std::string body = "\"" + std::string(1022, 'a') + "\"";
    auto c = TlsStream::connect("127.0.0.1", listener.port(), TlsConfig::client(id.fingerprint));
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < count; ++i) write_frame(*c, body);
    host.join();
    return count / seconds_since(t0);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: share_host_bench DIR [CLIENTS] [ROUNDS] [REQUESTS]\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const int clients = argc > 2 ? std::stoi(argv[2]) : 64;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 100;
    const int requests = argc > 4 ? std::stoi(argv[4]) : 200;

    BookStore store = BookStore::load(dir / "office");
    add_person(store, "alice", "Alice", Role::Editor, hash_new_password("correct horse"));
    auto engine = std::make_shared<Engine>(std::move(store), "hostbox");
    std::vector<std::string> tokens;
    for (int i = 0; i < clients; ++i) tokens.push_back(engine->register_paired_device(std::nullopt, "pc"));
    const HostIdentity id = load_or_create_identity(dir / "office");
    auto server = HostServer::start(Listener::bind("127.0.0.1", 0), engine, id, HostOptions{"hostbox"});
    std::vector<std::unique_ptr<OfficeConnection>> conns;
    for (const std::string& t : tokens)
        conns.push_back(
            OfficeConnection::sign_in("127.0.0.1", server->port(), id.fingerprint, t, "alice", "correct horse"));

    // News latency: each client's watcher polls as the sharing service does (150 ms).
    std::vector<double> latencies;
    for (int r = 0; r < rounds; ++r) {
        std::atomic<int> reached{0};
        std::vector<std::thread> watchers;
        const auto t0 = Clock::now();
        engine->push_notice(What{What::Kind::OfficeChanged});
        const std::uint64_t high = engine->news_counter();
        std::vector<double> each(clients);
        for (int c = 0; c < clients; ++c)
            watchers.emplace_back([&, c] {
                while (conns[c]->news_high() < high && !conns[c]->broken()) conns[c]->poll_office_news(150ms);
                each[c] = seconds_since(t0);
                ++reached;
            });
        for (auto& w : watchers) w.join();
        latencies.push_back(*std::max_element(each.begin(), each.end()) * 1000);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    std::printf("news to all %d clients: median %.1f ms, p99 %.1f ms over %d changes\n", clients, median, p99, rounds);

    std::vector<std::thread> callers;
    const auto t0 = Clock::now();
    for (int c = 0; c < clients; ++c)
        callers.emplace_back([&, c] {
            for (int i = 0; i < requests; ++i) conns[c]->office_call(cmd::Whoami{});
        });
    for (auto& t : callers) t.join();
    const double rps = clients * static_cast<double>(requests) / seconds_since(t0);
    const double fps = frames_per_second(id, 20000);
    std::printf("whoami from %d clients: %.0f requests/s; one connection's 1 KiB frames: %.0f frames/s; ratio %.2f\n",
                clients, rps, fps, rps / fps);
    conns.clear();
    server->stop();
    return 0;
}
