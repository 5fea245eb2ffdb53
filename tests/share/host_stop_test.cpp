// Stopping the office host while its connections are busy: clients signed in and
// sending requests, one writing a large request, one not reading a large reply,
// one stalled in the middle of a frame, one before its greeting and one before
// TLS. stop() ends every connection and joins every thread of the host: no thread,
// descriptor or reference to the engine is left behind. Also built with
// ThreadSanitizer (tests/tsan), where a thread left running at the end is a race.
#include "client/office_client.hpp"
#include "frames/frames.hpp"
#include "host/host_server.hpp"
#include "library_helpers.hpp"
#include "office/people.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace vellumo::share {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kPassword = "correct horse";

std::size_t entries_in(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

template <typename F>
bool eventually(F&& f, Clock::duration within = 120s) {
    for (auto until = Clock::now() + within; Clock::now() < until; std::this_thread::sleep_for(10ms))
        if (f()) return true;
    return f();
}

// A plain TCP connection to the host's port, from 127.0.0.1 or the loopback
// address given.
int connect_raw(std::uint16_t port, const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

Bytes pdf_of(std::size_t size) {
    Bytes bytes(size, 'x');
    const std::string_view head = "%PDF-1.7\n";
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

TEST(HostStop, StoppingMidRequestJoinsEveryConnection) {
    test::Scratch scratch;
    const std::size_t threads_before = entries_in("/proc/self/task");
    const std::size_t fds_before = entries_in("/proc/self/fd");
    std::weak_ptr<Engine> engine_left;
    {
        BookStore store = BookStore::load(scratch.path() / "office");
        add_person(store, "alice", "Alice", Role::Editor, hash_new_password(kPassword));
        auto engine = std::make_shared<Engine>(std::move(store), "hostbox");
        engine_left = engine;
        fs::create_directories(scratch.path() / "library");
        ASSERT_FALSE(engine->set_library_folder(scratch.path() / "library"));
        // A document large enough that its reply fills the socket's buffers.
        const auto added = engine->execute(engine->host_actor(), cmd::AddDocument{"big.pdf", pdf_of(16 << 20)});
        ASSERT_TRUE(std::holds_alternative<Response>(added));
        const std::string big_id = std::get<resp::Saved>(std::get<Response>(added)).row.id;
        const HostIdentity identity = load_or_create_identity(scratch.path() / "office");
        HostOptions options{"hostbox"};
        // Longer than any run of the test: the silent connections end only by the stop.
        options.handshake_timeout = 24h;
        auto server = HostServer::start(Listener::bind("127.0.0.1", 0), std::move(engine), identity, options);
        const std::uint16_t port = server->port();
        const std::string code = server->start_pairing_window();
        const std::string token = pair_with_office("127.0.0.1", port, code, "laptop", std::nullopt).device_token;
        const auto sign_in = [&] {
            return OfficeConnection::sign_in("127.0.0.1", port, server->fingerprint(), token, "alice", kPassword);
        };

        // Four clients sending requests one after another until the host goes.
        constexpr int kBusy = 4;
        std::atomic<int> answered[kBusy] = {};
        std::atomic<int> lost{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < kBusy; ++i) {
            clients.emplace_back([&, i, conn = sign_in()] {
                for (int n = 0;; ++n) {
                    const Command c = n % 2 ? Command{cmd::ListDocuments{}} : Command{cmd::Whoami{}};
                    const auto result = conn->office_call(c);
                    if (std::holds_alternative<CommandError>(result)) {
                        if (std::get<CommandError>(result).said.key == "share.err.connectionLost") ++lost;
                        return;
                    }
                    ++answered[i];
                }
            });
        }
        // One writing a 32 MB request in small pieces, one asking for the large
        // document and reading nothing, one stalled after half a frame's header,
        // one signed in at TLS and silent before its greeting, one before TLS.
        std::atomic<bool> writer_failed{false};
        std::atomic<bool> writer_started{false};
        std::thread writer([&] {
            const TlsConfig config = TlsConfig::client(server->fingerprint());
            auto stream = TlsStream::connect("127.0.0.1", port, config);
            read_hello_frame(*stream);
            write_greeting_frame(*stream, Greeting{greeting::Authenticate{token, "alice", kPassword}});
            read_welcome_frame(*stream);
            const std::uint32_t n = 32u << 20;
            const std::uint8_t header[4] = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                            static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
            try {
                stream->write_all(header);
                const std::vector<std::uint8_t> piece(4096, ' ');
                writer_started = true;
                for (std::uint32_t sent = 0; sent + piece.size() < n; sent += piece.size()) {
                    stream->write_all(piece);
                    std::this_thread::sleep_for(1ms);
                }
            } catch (const std::system_error&) {
                writer_failed = true;
            }
        });
        auto not_reading = TlsStream::connect("127.0.0.1", port, TlsConfig::client(server->fingerprint()));
        read_hello_frame(*not_reading);
        write_greeting_frame(*not_reading, Greeting{greeting::Authenticate{token, "alice", kPassword}});
        read_welcome_frame(*not_reading);
        write_request_frame(*not_reading, Request{1, cmd::OpenDocument{big_id}});
        auto stalled = TlsStream::connect("127.0.0.1", port, TlsConfig::client(server->fingerprint()));
        read_hello_frame(*stalled);
        write_greeting_frame(*stalled, Greeting{greeting::Authenticate{token, "alice", kPassword}});
        read_welcome_frame(*stalled);
        const std::uint8_t half[2] = {0, 0};
        stalled->write_all(half);
        auto silent = TlsStream::connect("127.0.0.1", port, TlsConfig::client(server->fingerprint()));
        const int before_tls = connect_raw(port);

        constexpr std::size_t kConnections = kBusy + 5;
        ASSERT_TRUE(eventually([&] { return server->open_connections() == kConnections; }));
        ASSERT_TRUE(eventually([&] {
            for (const auto& a : answered)
                if (a.load() < 3) return false;
            return writer_started.load();
        })) << "every busy client is answered before the stop";

        // The stop cuts off every connection, the silent ones included (their
        // handshake would wait a day): it returns, and nothing is left open.
        server->stop();
        EXPECT_EQ(server->open_connections(), 0u) << "stop() returns after every connection thread";
        EXPECT_TRUE(server->connected_computers().empty());

        for (auto& c : clients) c.join();
        writer.join();
        EXPECT_EQ(lost.load(), kBusy) << "each busy client learns that the connection was lost";
        EXPECT_TRUE(writer_failed.load()) << "the large request is cut off";
        char byte = 0;
        EXPECT_EQ(::recv(before_tls, &byte, 1, 0), 0) << "the connection before TLS is closed";
        ::close(before_tls);
        not_reading.reset();
        stalled.reset();
        silent.reset();
        server->stop();  // once more: nothing left to do
        server.reset();
    }
    EXPECT_TRUE(engine_left.expired()) << "no thread of the host holds the engine";
    // (At most as many: a thread of an earlier test may have ended meanwhile.)
    EXPECT_TRUE(eventually([&] { return entries_in("/proc/self/task") <= threads_before; }))
        << entries_in("/proc/self/task") << " threads, " << threads_before << " before";
    EXPECT_EQ(entries_in("/proc/self/fd"), fds_before);
}

// Connections that end on their own are joined while the host runs: the host's
// threads come back to the listener alone.
TEST(HostStop, EndedConnectionsAreJoinedWhileHosting) {
    test::Scratch scratch;
    BookStore store = BookStore::load(scratch.path() / "office");
    add_person(store, "alice", "Alice", Role::Editor, hash_new_password(kPassword));
    auto engine = std::make_shared<Engine>(std::move(store), "hostbox");
    const HostIdentity identity = load_or_create_identity(scratch.path() / "office");
    auto server = HostServer::start(Listener::bind("127.0.0.1", 0), engine, identity, HostOptions{"hostbox"});
    const std::size_t hosting = entries_in("/proc/self/task");
    const std::string token =
        pair_with_office("127.0.0.1", server->port(), server->start_pairing_window(), "laptop", std::nullopt)
            .device_token;
    for (int i = 0; i < 3; ++i) {
        auto conn =
            OfficeConnection::sign_in("127.0.0.1", server->port(), server->fingerprint(), token, "alice", kPassword);
        EXPECT_TRUE(std::holds_alternative<Response>(conn->office_call(cmd::Whoami{})));
    }
    for (int i = 0; i < 3; ++i) ::close(connect_raw(server->port()));
    EXPECT_TRUE(eventually([&] { return server->open_connections() == 0; }));
    EXPECT_TRUE(eventually([&] { return entries_in("/proc/self/task") == hosting; }))
        << entries_in("/proc/self/task") << " threads, " << hosting << " with the listener alone";
}

// Pending connections from another address dropped by the listener (to make room
// and at their deadline) while sign-ins run on other threads, then a stop: every
// sign-in succeeds and the host comes back to nothing.
TEST(HostStop, DroppingPendingConnectionsWhileSigningIn) {
    test::Scratch scratch;
    BookStore store = BookStore::load(scratch.path() / "office");
    add_person(store, "alice", "Alice", Role::Editor, hash_new_password(kPassword));
    auto engine = std::make_shared<Engine>(std::move(store), "hostbox");
    const HostIdentity identity = load_or_create_identity(scratch.path() / "office");
    HostOptions options{"hostbox"};
    options.max_unauthenticated = 16;
    options.handshake_timeout = 3s;
    auto server = HostServer::start(Listener::bind("127.0.0.1", 0), engine, identity, options);
    const std::uint16_t port = server->port();
    const std::string token =
        pair_with_office("127.0.0.1", port, server->start_pairing_window(), "laptop", std::nullopt).device_token;
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::vector<int> held;
        while (flooding.load()) {
            held.push_back(connect_raw(port, "127.0.0.2"));
            std::this_thread::sleep_for(10ms);
        }
        for (int fd : held) ::close(fd);
    });
    std::atomic<int> signed_in{0};
    std::vector<std::thread> people;
    for (int i = 0; i < 4; ++i)
        people.emplace_back([&] {
            for (int n = 0; n < 3; ++n) {
                try {
                    auto conn =
                        OfficeConnection::sign_in("127.0.0.1", port, server->fingerprint(), token, "alice", kPassword);
                    if (std::holds_alternative<Response>(conn->office_call(cmd::Whoami{}))) ++signed_in;
                } catch (const WireError& e) {
                    ADD_FAILURE() << fmt_wire_error(e);
                }
            }
        });
    for (auto& p : people) p.join();
    std::this_thread::sleep_for(3100ms);  // some reach their deadline
    flooding = false;
    flood.join();
    EXPECT_EQ(signed_in.load(), 12);
    server->stop();
    EXPECT_EQ(server->open_connections(), 0u);
}

}  // namespace
}  // namespace vellumo::share
