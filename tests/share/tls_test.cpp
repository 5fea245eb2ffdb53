// The host identity and the pinned TLS streams, against OpenSSL's own tools on
// 127.0.0.1: s_client sees our certificate and protocol versions, s_server with
// another certificate is refused by a pinned client and recorded by a pairing one.
#include "frames/frames.hpp"
#include "protocol/wire_error.hpp"
#include "tls/identity.hpp"
#include "tls/pem.hpp"
#include "tls/stream.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace vellumo::share {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Scratch {
public:
    Scratch() {
        char tmpl[] = "/tmp/vellumo-share-tls-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    ~Scratch() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

std::string run(const std::string& cmd) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// A listening socket on 127.0.0.1 with a port of the system's choice.
class Listener {
public:
    explicit Listener(int backlog = 8) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, backlog);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int accept() { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_;
};

// Our host: accepts `count` connections, runs the handshake, sends a Hello frame and
// closes in order. Handshake failures are counted.
class TestHost {
public:
    TestHost(const HostIdentity& id, int count) : config_(TlsConfig::server(id)) {
        thread_ = std::thread([this, count] {
            for (int i = 0; i < count; ++i) {
                const int fd = listener_.accept();
                if (fd < 0) return;
                try {
                    auto stream = TlsStream::accept(fd, config_, 3s);
                    write_hello_frame(*stream, Hello{1, "host", "Office", false});
                    stream->close_notify();
                    ++served;
                } catch (const WireError&) {
                    ++refused;
                }
            }
        });
    }
    ~TestHost() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::uint16_t port() const { return listener_.port(); }
    std::atomic<int> served{0}, refused{0};

private:
    Listener listener_;
    TlsConfig config_;
    std::thread thread_;
};

TEST(HostIdentity, CreatedPrivatelyAndReadBack) {
    Scratch s;
    const mode_t old = ::umask(0);
    const HostIdentity id = load_or_create_identity(s.dir() / "office");
    ::umask(old);
    const fs::path folder = s.dir() / "office" / "identity";
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "key.pem"), 0600u);
    EXPECT_EQ(slurp(folder / "README.txt"), kIdentityReadme);
    EXPECT_EQ(slurp(folder / "README.txt").size(), 223u);
    EXPECT_EQ(id.fingerprint.size(), 64u);
    EXPECT_EQ(id.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id.key_format, KeyFormat::Pkcs8);
    EXPECT_EQ(load_or_create_identity(s.dir() / "office").fingerprint, id.fingerprint);

    // The PEM layout: CR LF after every line, 64 Base64 characters a line.
    const std::string od = run("od -c " + (folder / "cert.pem").string() + " | head -2");
    EXPECT_NE(od.find("-   -   -   -   -   B   E   G   I   N"), std::string::npos) << od;
    std::istringstream lines(slurp(folder / "cert.pem"));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "-----BEGIN CERTIFICATE-----\r");
    std::getline(lines, line);
    EXPECT_EQ(line.size(), 65u);
    EXPECT_EQ(line.back(), '\r');
    EXPECT_NE(run("od -c " + (folder / "key.pem").string()).find("\\r  \\n"), std::string::npos);

    // OpenSSL agrees on the fingerprint and sees P-256 and the host name.
    const std::string cert = (folder / "cert.pem").string();
    EXPECT_EQ(run("openssl x509 -in " + cert + " -outform DER | sha256sum | cut -c1-64"), id.fingerprint + "\n");
    const std::string text = run("openssl x509 -in " + cert + " -noout -text");
    EXPECT_NE(text.find("prime256v1"), std::string::npos) << text;
    EXPECT_NE(text.find("DNS:vellumo-host"), std::string::npos);
    EXPECT_NE(text.find("ecdsa-with-SHA256"), std::string::npos);
    EXPECT_NE(run("openssl pkey -in " + (folder / "key.pem").string() + " -noout -text").find("prime256v1"),
              std::string::npos);
}

TEST(HostIdentity, MissingHalfIsReplacedBrokenFileIsReported) {
    Scratch s;
    const fs::path office = s.dir() / "office", folder = office / "identity";
    const std::string first = load_or_create_identity(office).fingerprint;
    fs::remove(folder / "key.pem");
    const std::string second = load_or_create_identity(office).fingerprint;
    EXPECT_NE(first, second);

    const std::string key = slurp(folder / "key.pem");
    std::ofstream(folder / "cert.pem", std::ios::binary) << "nothing here";
    try {
        load_or_create_identity(office);
        FAIL() << "loaded";
    } catch (const WireError& e) {
        EXPECT_EQ(fmt_wire_error(e), "protocol: no CERTIFICATE block");
    }
    EXPECT_EQ(slurp(folder / "cert.pem"), "nothing here");
    EXPECT_EQ(slurp(folder / "key.pem"), key);

    fs::permissions(folder / "cert.pem", fs::perms::none);
    if (::access((folder / "cert.pem").c_str(), R_OK) != 0) {  // not when run as root
        try {
            load_or_create_identity(office);
            FAIL() << "loaded";
        } catch (const WireError& e) {
            EXPECT_EQ(e.kind(), WireError::Kind::Io);
        }
        EXPECT_EQ(slurp(folder / "key.pem"), key);
    }
}

TEST(HostIdentity, PemBlocks) {
    struct Case {
        std::string text;
        const char* expected;  // the bytes as text, or the refusal
    };
    const Case cases[] = {
        {"-----BEGIN CERTIFICATE-----\r\nTWFu\r\n-----END CERTIFICATE-----\r\n", "Man"},
        {"junk\n-----BEGIN CERTIFICATE-----\n TW\tFu\n-----END CERTIFICATE-----\nmore", "Man"},
        {"-----BEGIN CERTIFICATE-----TWE-----END CERTIFICATE----------BEGIN CERTIFICATE-----TWFu-----END "
         "CERTIFICATE-----",
         "Ma"},
        {"-----BEGIN CERTIFICATE-----TWE=*!-----END CERTIFICATE-----", "Ma"},
        {"-----BEGIN CERTIFICATE-----TW*u-----END CERTIFICATE-----", "protocol: malformed CERTIFICATE block"},
        {"-----END CERTIFICATE----- -----BEGIN CERTIFICATE-----TWFu", "protocol: unterminated CERTIFICATE block"},
        {"-----BEGIN PRIVATE KEY-----TWFu-----END PRIVATE KEY-----", "protocol: no CERTIFICATE block"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            const Bytes b = read_pem_block(c.text, "CERTIFICATE");
            got.assign(b.begin(), b.end());
        } catch (const WireError& e) {
            got = fmt_wire_error(e);
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
    EXPECT_EQ(fmt_wire_error([] {
                  try {
                      parse_identity_pem("-----BEGIN CERTIFICATE-----TWFu-----END CERTIFICATE-----",
                                         "-----BEGIN PRIVATE KEY-----TWFu-----END PRIVATE KEY-----");
                  } catch (const WireError& e) {
                      return e;
                  }
                  return WireError::protocol("parsed");
              }())
                  .rfind("protocol: bad private key: ", 0),
              0u);
}

TEST(PinnedTls, OpensslClientSeesOurCertificateAndVersions) {
    Scratch s;
    const HostIdentity id = load_or_create_identity(s.dir() / "office");
    auto host = std::make_unique<TestHost>(id, 3);
    const std::string base = "echo | timeout 20 openssl s_client -connect 127.0.0.1:" + std::to_string(host->port()) +
                             " -servername vellumo-host ";
    const std::string v12 = run(base + "-tls1_2 2>&1");
    EXPECT_NE(v12.find("Protocol  : TLSv1.2"), std::string::npos) << v12;
    const std::string v13 = run(base + "-tls1_3 -showcerts 2>&1");
    EXPECT_NE(v13.find("TLSv1.3"), std::string::npos) << v13;
    EXPECT_NE(v13.find("CN = vellumo-host"), std::string::npos);
    // The certificate it was shown is ours.
    const auto begin = v13.find("-----BEGIN CERTIFICATE-----"), end = v13.find("-----END CERTIFICATE-----");
    ASSERT_NE(begin, std::string::npos);
    const std::string shown = v13.substr(begin, end + 25 - begin);
    EXPECT_EQ(certificate_fingerprint(read_pem_block(shown, "CERTIFICATE")), id.fingerprint);
    // TLS 1.1, offered by a client allowed to: refused.
    const std::string v11 = run(base + "-tls1_1 -cipher DEFAULT@SECLEVEL=0 2>&1");
    EXPECT_NE(v11.find("Cipher is (NONE)"), std::string::npos) << v11;
    host->join();
    EXPECT_EQ(host->served, 2);
    EXPECT_EQ(host->refused, 1);
}

// An openssl s_server with a certificate of its own, on a free port.
class OpensslServer {
public:
    explicit OpensslServer(const fs::path& dir) {
        cert_ = (dir / "other-cert.pem").string();
        const std::string key = (dir / "other-key.pem").string();
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=other -days 1 -keyout " +
            key + " -out " + cert_ + " 2>/dev/null");
        {
            Listener probe;
            port_ = probe.port();
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert_.c_str(), "-key",
                     key.c_str(), "-quiet", "-naccept", "10", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until it listens.
        for (int i = 0; i < 100; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) break;
            std::this_thread::sleep_for(50ms);
        }
    }
    ~OpensslServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port() const { return port_; }
    std::string fingerprint() const {
        const std::string out = run("openssl x509 -in " + cert_ + " -outform DER | sha256sum");
        return out.substr(0, 64);
    }

private:
    std::string cert_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

TEST(PinnedTls, PinnedClientRefusesAnotherCertificateAndPairingRecordsIt) {
    Scratch s;
    const HostIdentity ours = load_or_create_identity(s.dir() / "office");
    OpensslServer other(s.dir());
    const std::string theirs = other.fingerprint();
    ASSERT_EQ(theirs.size(), 64u);

    TlsConfig pinned = TlsConfig::client(ours.fingerprint);
    try {
        TlsStream::connect("127.0.0.1", other.port(), pinned);
        FAIL() << "connected";
    } catch (const WireError& e) {
        EXPECT_EQ(fmt_wire_error(e), "tls: " + std::string(kPinRefusal));
    }
    EXPECT_EQ(pinned.pin()->seen(), theirs);

    std::string upper = theirs;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_THROW(TlsStream::connect("127.0.0.1", other.port(), TlsConfig::client(upper)), WireError);

    TlsConfig pairing = TlsConfig::client(std::nullopt);
    EXPECT_FALSE(pairing.pin()->seen());
    auto stream = TlsStream::connect("127.0.0.1", other.port(), pairing);
    EXPECT_EQ(pairing.pin()->seen(), theirs);
    EXPECT_EQ(TlsStream::connect("127.0.0.1", other.port(), TlsConfig::client(theirs))->protocol_version(), "TLSv1.3");
}

TEST(PinnedTls, OurClientAndHost) {
    Scratch s;
    const HostIdentity id = load_or_create_identity(s.dir() / "office");
    Listener listener;
    const TlsConfig server = TlsConfig::server(id);
    std::thread host([&] {
        auto a = TlsStream::accept(listener.accept(), server);
        write_hello_frame(*a, Hello{1, "host", "Office", true});
        a->close_notify();
        auto b = TlsStream::accept(listener.accept(), server);  // then drops the connection
        write_hello_frame(*b, Hello{1, "host", "Office", true});
    });
    TlsConfig client = TlsConfig::client(id.fingerprint);
    auto a = TlsStream::connect("127.0.0.1", listener.port(), client);
    EXPECT_EQ(read_hello_frame(*a).office, "Office");
    std::uint8_t byte;
    EXPECT_EQ(a->read_some(std::span(&byte, 1)), 0u);  // closed in order
    EXPECT_EQ(a->peer_address(), "127.0.0.1:" + std::to_string(listener.port()));

    auto b = TlsStream::connect("127.0.0.1", listener.port(), TlsConfig::client(id.fingerprint));
    LockedStream locked(std::move(b));
    EXPECT_TRUE(read_hello_frame(locked).pairing_open);
    host.join();
    try {
        locked.read_some(std::span(&byte, 1));
        FAIL() << "read after the peer dropped";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("unexpected end of file"), std::string::npos) << e.what();
    }
}

// A side that ends the connection with its last word still on its way, and with
// bytes from the peer it never read, closes gracefully: a plain close would reset
// the connection and throw away what the peer had not received yet.
TEST(PinnedTls, ALastWordReachesAPeerWhoseBytesWereNeverRead) {
    Scratch s;
    const HostIdentity id = load_or_create_identity(s.dir() / "office");
    Listener listener;
    const TlsConfig server = TlsConfig::server(id);
    const std::string word(8 << 20, 'w');  // more than the sockets hold at once
    std::thread host([&] {
        auto h = TlsStream::accept(listener.accept(), server);
        h->write_all(std::span(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()));
        h->close_gracefully(10s);
    });
    auto c = TlsStream::connect("127.0.0.1", listener.port(), TlsConfig::client(id.fingerprint));
    const std::string unread = "never read by the other side";
    c->write_all(std::span(reinterpret_cast<const std::uint8_t*>(unread.data()), unread.size()));
    std::this_thread::sleep_for(300ms);  // the host's word fills the sockets meanwhile
    c->set_read_timeout(20s);
    std::size_t got = 0;
    std::vector<std::uint8_t> chunk(65536);
    try {
        while (const std::size_t n = c->read_some(chunk)) got += n;
    } catch (const std::system_error& e) {
        ADD_FAILURE() << e.what() << " after " << got << " bytes";
    }
    EXPECT_EQ(got, word.size()) << "then the closing alert";
    c.reset();
    host.join();
}

TEST(PinnedTls, HandshakeAndReadTimeOuts) {
    Scratch s;
    const HostIdentity id = load_or_create_identity(s.dir() / "office");
    Listener silent;  // accepts (the kernel does) and never speaks
    const auto t0 = std::chrono::steady_clock::now();
    try {
        TlsStream::connect("127.0.0.1", silent.port(), TlsConfig::client(std::nullopt), 300ms);
        FAIL() << "connected";
    } catch (const WireError& e) {
        EXPECT_EQ(fmt_wire_error(e), "io: the TLS handshake timed out");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 120s) << "the silent listener is given up on";

    // A client that never sends its hello does not hold the host's handshake.
    Listener listener;
    const int quiet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(listener.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(quiet, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_THROW(TlsStream::accept(listener.accept(), TlsConfig::server(id), 300ms), WireError);
    ::close(quiet);

    // A read time-out leaves the stream usable.
    Listener l2;
    const TlsConfig server = TlsConfig::server(id);
    std::thread host([&] {
        auto h = TlsStream::accept(l2.accept(), server);
        std::this_thread::sleep_for(400ms);
        write_hello_frame(*h, Hello{1, "h", "o", false});
        h->close_notify();
    });
    auto c = TlsStream::connect("127.0.0.1", l2.port(), TlsConfig::client(id.fingerprint));
    c->set_read_timeout(100ms);
    std::uint8_t byte;
    EXPECT_THROW(c->read_some(std::span(&byte, 1)), std::system_error);
    c->set_read_timeout(0ms);
    EXPECT_EQ(read_hello_frame(*c).server, "h");
    host.join();
}

// The connection's own refusals: an address that does not answer within 5 s, and
// an IPv6 link-local address without a scope, which is never dialled.
TEST(PinnedTls, AnAddressThatDoesNotAnswerAndALinkLocalOne) {
    const auto refusal = [](const std::string& host, std::uint16_t port) {
        try {
            TlsStream::connect(host, port, TlsConfig::client(std::nullopt));
        } catch (const WireError& e) {
            if (e.kind() == WireError::Kind::Refused)
                return e.refusal().key + " " + nlohmann::json(e.refusal().params).dump();
            return fmt_wire_error(e);
        }
        return std::string("connected");
    };
    // A listener whose queue is full drops further connection requests unanswered.
    Listener full(0);
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(full.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        queued.push_back(fd);
    }
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(refusal("127.0.0.1", full.port()),
              "share.err.noAnswer {\"address\":\"127.0.0.1:" + std::to_string(full.port()) + "\"}");
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GT(took, 4500ms);
    EXPECT_LT(took, 120s) << "the unanswered dial is given up on";
    for (int fd : queued) ::close(fd);

    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(refusal("fe80::1", 7374), "share.err.linkLocal {}");
    // (A dial would wait the 5 s above for its answer.)
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 4s) << "nothing is dialled";
}

}  // namespace
}  // namespace vellumo::share
