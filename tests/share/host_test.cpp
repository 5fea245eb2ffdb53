// The office host and its client on loopback: pairing, sign-in and every office
// command through real TLS connections, the throttle, the caps, news pushes, the
// end of sessions, and stopping; the client's one read buffer against a host made
// by hand that writes frames in pieces.
#include "client/office_client.hpp"
#include "host/host_server.hpp"
#include "library_helpers.hpp"
#include "office/people.hpp"
#include "pairing/pairing.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace vellumo::share {
namespace {

using namespace std::chrono_literals;
using test::Scratch;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "correct horse";

// Folds a result into one string, so a table can compare successes and refusals alike: an error
// gives its key, such as "share.library.notFound", and a reply gives its tag behind "ok:", such as
// "ok:whoami".
std::string outcome(const std::variant<Response, CommandError>& r) {
    if (const auto* e = std::get_if<CommandError>(&r)) return e->said.key;
    return "ok:" + std::string(response_tag(std::get<Response>(r)));
}

// The Said key of a refused pairing or sign-in, "ok" otherwise.
template <typename F>
std::string refusal_of(F&& f) {
    // Whatever `f` makes and drops is destroyed before "ok" is returned, so a sign-in tried this
    // way leaves no client connection open. Exceptions other than WireError pass through and fail
    // the test.
    try {
        f();
    } catch (const WireError& e) {
        // Only a refusal carries a key and parameters. The parameters are appended as JSON, so a
        // refusal without them ends in " {}" and a throttled one reads "share.signIn.throttled
        // {"count":1}". Other failures of the wire get the prefix "wire " and cannot be mistaken
        // for an answer of the host.
        if (e.kind() == WireError::Kind::Refused)
            return e.refusal().key + " " + nlohmann::json(e.refusal().params).dump();
        return "wire " + fmt_wire_error(e);
    }
    return "ok";
}

// Each test gets a fresh office folder with an editor and a viewer, and a host already listening
// on loopback. Tests reach the engine in two ways: through TLS connections as a client would, and
// directly through `engine_` to change accounts or look at state behind the host's back.
class Hosting : public ::testing::Test {
protected:
    void SetUp() override {
        BookStore store = BookStore::load(scratch_.path() / "office");
        // People are added while the store is still a local value; once it is moved into the
        // engine, changes go through with_book. The ids are kept because the tests later change
        // these accounts by id.
        alice_ = add_person(store, "alice", "Alice", Role::Editor, hash_new_password(kPassword));
        bob_ = add_person(store, "bob", "Bob", Role::Viewer, hash_new_password(kPassword));
        engine_ = std::make_shared<Engine>(std::move(store), "hostbox");
        identity_ = load_or_create_identity(scratch_.path() / "office");
        start();
    }
    // Also used by tests that need other caps; they reset `server_` first, so the old host is gone
    // before the new one starts. Port 0 lets the system choose a free port, which is why callers
    // ask the server for it each time.
    void start(HostOptions options = {}) {
        if (options.server_name.empty()) options.server_name = "hostbox";
        // Set after the caller's options, so it overrides a time-out given there. The tests of
        // caps and deadlines count on these 3 s.
        options.handshake_timeout = 3000ms;
        server_ = HostServer::start(Listener::bind("127.0.0.1", 0), engine_, identity_, options);
    }
    std::string pair(const std::string& name = "laptop") {
        // A window is used up by one correct proof, so each call opens its own. Calling this twice
        // yields two separate computers with a token each.
        const std::string code = server_->start_pairing_window();
        return pair_with_office("127.0.0.1", server_->port(), code, name, std::nullopt).device_token;
    }
    // Pins the fingerprint of the host now running and asks for its current port, so it keeps
    // working after a test has replaced `server_`.
    std::unique_ptr<OfficeConnection> sign_in(const std::string& token, const std::string& login = "alice",
                                              const std::string& password = kPassword) {
        return OfficeConnection::sign_in("127.0.0.1", server_->port(), server_->fingerprint(), token, login, password);
    }
    // Waits until `f` holds (at most two minutes: a busy machine is slow, not wrong).
    template <typename F>
    bool eventually(F&& f) {
        for (auto until = Clock::now() + 120s; Clock::now() < until; std::this_thread::sleep_for(10ms))
            if (f()) return true;
        // One last look after the deadline, because the condition may have come true during the
        // final sleep.
        return f();
    }

    Scratch scratch_;
    std::int64_t alice_ = 0, bob_ = 0;
    std::shared_ptr<Engine> engine_;
    HostIdentity identity_;
    // Declared last and therefore destroyed first: the host goes before the engine reference, the
    // identity and the scratch folder it was started with.
    std::unique_ptr<HostServer> server_;
};

TEST_F(Hosting, PairSignInAndRunEveryOfficeCommand) {
    const std::string code = server_->start_pairing_window();
    ASSERT_TRUE(server_->pairing_time_left());
    // The window was opened a moment ago, so a length of five minutes shows as just under 300 s.
    EXPECT_GT(*server_->pairing_time_left(), 299s);
    // The blanks around the name are deliberate: the device is expected in the book as "laptop",
    // trimmed.
    const PairingOutcome paired = pair_with_office("127.0.0.1", server_->port(), code, "  laptop  ", std::nullopt);
    EXPECT_EQ(paired.fingerprint, server_->fingerprint());
    EXPECT_TRUE(paired.hello.pairing_open);
    EXPECT_EQ(paired.hello.office, "hostbox");
    EXPECT_EQ(server_->server_name(), "hostbox");
    EXPECT_FALSE(server_->pairing_time_left()) << "one correct proof uses the window up";
    EXPECT_EQ(engine_->with_book([](BookStore& b) { return b.book().devices.back().name; }), "laptop");

    const fs::path lib = scratch_.path() / "library";
    test::gs_pdf(lib / "a.pdf", "first");
    test::gs_pdf(scratch_.path() / "v.pdf", "second");
    // The second PDF lies outside the library folder, so it is not taken up as a document; only
    // its bytes serve, for the commands that add, save and check in.
    const Bytes pdf = test::file_bytes(scratch_.path() / "v.pdf");
    ASSERT_FALSE(engine_->set_library_folder(lib));

    auto conn = sign_in(paired.device_token);
    EXPECT_EQ(conn->actor().display_name, "Alice");
    EXPECT_EQ(conn->server(), "hostbox");
    ASSERT_TRUE(conn->peer_address());
    // rfind with position 0 tests for a prefix, so the port after the colon may be anything.
    EXPECT_EQ(conn->peer_address()->rfind("127.0.0.1:", 0), 0u);
    // The host lists a session from its own thread, perhaps a little after the client's sign-in
    // has returned, hence the wait before the entry is read.
    ASSERT_TRUE(eventually([&] { return server_->connected_computers().size() == 1; }));
    EXPECT_EQ(server_->connected_computers()[0].person, "Alice");
    EXPECT_EQ(server_->connected_computers()[0].device, "laptop");

    const FreeValue mark{{"id", "m1"}, {"x", 1}};
    // The rows form one script, not independent cases: each is run on the state the earlier ones
    // left behind, and its expected text is what outcome() gives.
    struct Row {
        Command command;
        std::string expected;
    };
    // The numbers follow from the order. For d1, saving on 1 leads to 2, which the first check-out
    // names; checking in on 2 leads to 3, which the second check-out and the restore name. The
    // mark m1 goes the same way: seeded, put on 1, then deleted on 2. Moving or inserting a row
    // that changes d1 or m1 shifts the numbers after it.
    const std::vector<Row> rows{
        {cmd::Whoami{}, "ok:whoami"},
        {cmd::Describe{}, "ok:office"},
        {cmd::CatchUp{0}, "ok:news"},
        {cmd::ListDocuments{}, "ok:documents"},
        {cmd::OpenDocument{"d1"}, "ok:document"},
        {cmd::AddDocument{"added", pdf}, "ok:saved"},
        {cmd::SaveDocument{"d1", 1, pdf}, "ok:saved"},
        {cmd::SeedMarkup{"d1", {mark}}, "ok:markup"},
        {cmd::Markup{"d1", 0}, "ok:markup"},
        {cmd::HoldMarkup{"d1", "m1", "s1"}, "ok:done"},
        {cmd::PutMarkup{"d1", "m1", 1, mark, "s1"}, "ok:mark_item"},
        {cmd::ReleaseMarkup{"d1", "m1", "s1"}, "ok:done"},
        {cmd::DeleteMarkup{"d1", "m1", 2, "s1"}, "ok:done"},
        {cmd::CheckOut{"d1", 2, "s1"}, "ok:saved"},
        {cmd::RenewCheckOut{"d1", "s1"}, "ok:done"},
        {cmd::CheckIn{"d1", 2, pdf, {}, "s1"}, "ok:saved"},
        {cmd::CheckOut{"d1", 3, "s1"}, "ok:saved"},
        {cmd::CancelCheckOut{"d1", "s1"}, "ok:done"},
        {cmd::ListHistory{"d1"}, "ok:history"},
        {cmd::OpenVersion{"d1", 1}, "ok:version"},
        {cmd::RestoreVersion{"d1", 1, 3, "s1"}, "ok:saved"},
        {cmd::OpenDocument{"d99"}, "share.library.notFound"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(outcome(conn->office_call(row.command)), row.expected) << command_tag(row.command);
    // The reply to open_document carries the bytes that are on the disk.
    const auto opened = conn->office_call(cmd::OpenDocument{"d2"});
    // d2 is the document the add_document row stored under the name "added", so the reply must
    // equal the file added.pdf in the library folder.
    EXPECT_EQ(std::get<resp::Document>(std::get<Response>(opened)).bytes, test::file_bytes(lib / "added.pdf"));

    // A viewer on the same computer: one more row, the same device.
    auto viewer = sign_in(paired.device_token, "BOB ");
    // The login was sent as "BOB " and still found bob, so case and the trailing blank do not
    // matter for the check. His role lets him sign in, and the refusal comes only with the command
    // that changes the library.
    EXPECT_EQ(outcome(viewer->office_call(cmd::AddDocument{"x", pdf})), "share.library.editorsOnly");
    // The list has a row for each person on a computer: Alice and Bob share one token and still
    // count as two.
    ASSERT_TRUE(eventually([&] { return server_->connected_computers().size() == 2; }));
}

TEST_F(Hosting, PairingRefusalsTheirCountsAndReplacingAComputer) {
    const auto try_pair = [&](const std::string& code) {
        return refusal_of([&] { pair_with_office("127.0.0.1", server_->port(), code, "pc", std::nullopt); });
    };
    // No window has been opened yet, which has a key of its own, different from a window that was
    // closed by failures.
    EXPECT_EQ(try_pair("AAAA-AAAA"), "share.pair.notPairing {}");
    const std::string code = server_->start_pairing_window();
    // The wrong code must differ from the random one in every run, so the fixed guess is swapped
    // should the host happen to have drawn it.
    const std::string wrong = code == "2222-2222" ? "3333-3333" : "2222-2222";
    // The count is the number of tries left: 2, 1, then 0, and with the third wrong proof the
    // window closes.
    EXPECT_EQ(try_pair(wrong), "share.pair.incorrect {\"count\":2}");
    EXPECT_EQ(try_pair(wrong), "share.pair.incorrect {\"count\":1}");
    EXPECT_EQ(try_pair(wrong), "share.pair.incorrect {\"count\":0}");
    EXPECT_FALSE(server_->pairing_time_left());
    // Even the right code is refused now, as expired. A window closed by success answers
    // notPairing instead, as the second try with the next code shows.
    EXPECT_EQ(try_pair(code), "share.pair.expired {}");
    // A new window: the old code no longer works, the new one does, once.
    const std::string next = server_->start_pairing_window();
    const std::string old_token = pair_with_office("127.0.0.1", server_->port(), next, "pc", std::nullopt).device_token;
    EXPECT_EQ(try_pair(next), "share.pair.notPairing {}");
    // Pairing again with "replaces" revokes the old computer.
    const std::string again = server_->start_pairing_window();
    // The old token goes along as the computer to replace. From then on it is refused as not
    // paired, while the new one signs in.
    const std::string new_token = pair_with_office("127.0.0.1", server_->port(), again, "pc", old_token).device_token;
    EXPECT_EQ(refusal_of([&] { sign_in(old_token); }), "share.signIn.notPaired {}");
    EXPECT_EQ(refusal_of([&] { sign_in(new_token); }), "ok");
    // A client that pins another fingerprint refuses the host.
    EXPECT_EQ(refusal_of([&] {
                  // The refusal arises on the client's side, in TLS, so it shows up as a wire
                  // failure and not as a key sent by the host.
                  OfficeConnection::sign_in("127.0.0.1", server_->port(), std::string(64, 'a'), new_token, "alice",
                                            kPassword);
              }),
              "wire tls: " + std::string(kPinRefusal));
}

TEST_F(Hosting, TheThrottleCountsEachLoginAsSentOnItsComputerAndTheAddress) {
    const std::string token = pair();
    const std::string other = pair("desk");
    const auto attempt = [&](const std::string& login, const std::string& password) {
        return refusal_of([&] { sign_in(token, login, password); });
    };
    // These three spellings share one entry, so the third failure locks "alice" for a second. The
    // checks up to the second "throttled" must run within that second: a slow step put between
    // them would let the lock run out.
    EXPECT_EQ(attempt("alice", "wrong one"), "share.signIn.wrongPassword {}");
    EXPECT_EQ(attempt("ALICE", "wrong one"), "share.signIn.wrongPassword {}");
    EXPECT_EQ(attempt("Alice", "wrong one"), "share.signIn.wrongPassword {}");  // third: 1 s
    // An unknown login gets the same answer as a wrong password, so the reply does not tell which
    // names exist.
    EXPECT_EQ(attempt("nobody", "wrong one"), "share.signIn.wrongPassword {}");
    EXPECT_EQ(attempt("alice", kPassword), "share.signIn.throttled {\"count\":1}") << "case buys no fresh attempts";
    // The name is locked on the computer that failed only.
    EXPECT_EQ(refusal_of([&] { sign_in(other, "alice", kPassword); }), "ok");
    // Another person on the same computer is not locked out by these typos, and a
    // name with a blank before it is an entry of its own (the check ignores the blank).
    EXPECT_EQ(attempt("bob", kPassword), "ok");
    // Signing in as " alice" reaches the same person but does not clear the entry of "alice",
    // which the next attempt finds still locked.
    EXPECT_EQ(attempt(" alice", kPassword), "ok");
    EXPECT_EQ(attempt("alice", kPassword), "share.signIn.throttled {\"count\":1}");
    std::this_thread::sleep_for(1100ms);
    // This success also ends the row of failures, so the count for the address begins anew with
    // the guesses that follow.
    EXPECT_EQ(attempt("alice", kPassword), "ok");
    // Attempts from one address are limited whatever names it tries: the tenth
    // failure in a row locks the address.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(attempt("guess" + std::to_string(i), "x"), "share.signIn.wrongPassword {}");
    // Each guess uses a new name, so no single name comes near its own limit of three. With nine
    // before it, this is the tenth failure; it still gets the ordinary answer, and the lock shows
    // on the next attempt, though bob's password is right.
    EXPECT_EQ(attempt("guess9", "x"), "share.signIn.wrongPassword {}");
    EXPECT_EQ(attempt("bob", kPassword), "share.signIn.throttled {\"count\":1}");
}

TEST_F(Hosting, NewsIsPushedAndAPasswordChangeKeepsTheSessions) {
    const std::string token = pair();
    auto watcher = sign_in(token, "bob");
    auto writer = sign_in(token);
    EXPECT_FALSE(watcher->poll_office_news(150ms)) << "a quiet connection";
    engine_->push_notice(What{What::Kind::OfficeChanged});
    // Read right after the notice, so it is the number the push has to carry.
    const std::uint64_t high = engine_->news_counter();
    std::optional<std::uint64_t> seen;
    const auto start = Clock::now();
    // The watcher asks for nothing: the news comes to it.
    while (!seen && Clock::now() - start < 120s) seen = watcher->poll_office_news(150ms);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, high);
    // Two notices in one round come as one push with the newest number.
    engine_->push_notice(What{What::Kind::OfficeChanged});
    engine_->push_notice(What{What::Kind::OfficeChanged});
    // Gives the host time to send before the first poll, so that a separate push for each notice
    // would have arrived as well.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(watcher->poll_office_news(500ms), engine_->news_counter());
    // An empty poll shows that the earlier notice was not sent as a second push.
    EXPECT_FALSE(watcher->poll_office_news(300ms));

    // A new password: the session signed in goes on, only the new password signs in.
    engine_->with_book([&](BookStore& b) { set_person_password(b, bob_, hash_new_password("another one")); });
    // The session signed in with the old password, and a request does not ask for it again.
    EXPECT_EQ(outcome(watcher->office_call(cmd::Whoami{})), "ok:whoami");
    EXPECT_EQ(refusal_of([&] { sign_in(token, "bob"); }), "share.signIn.wrongPassword {}");
    EXPECT_EQ(refusal_of([&] { sign_in(token, "bob", "another one"); }), "ok");
    // Suspension ends the session's rights; the connection stays.
    engine_->with_book([&](BookStore& b) { set_person_suspended(b, bob_, true); });
    // The account is looked up with each request, so the suspension takes effect on a session that
    // was signed in long before.
    EXPECT_EQ(outcome(watcher->office_call(cmd::Whoami{})), "share.denied.accountGone");
    EXPECT_EQ(outcome(watcher->office_call(cmd::Whoami{})), "share.denied.accountGone") << "the connection stays";
    EXPECT_EQ(outcome(writer->office_call(cmd::Whoami{})), "ok:whoami");
    // The suspended person's connection is still open but no longer listed, so this count can be
    // lower than that of open connections.
    ASSERT_TRUE(eventually([&] { return server_->connected_computers().size() == 1; }));
    EXPECT_EQ(server_->connected_computers()[0].person, "Alice");
    // Revoking the computer denies each request and keeps the connection.
    engine_->with_book([&](BookStore& b) { revoke_device(b, b.book().devices.back().id); });
    // The only computer paired in this test is the one both sessions use, so the last device in
    // the book is the writer's.
    EXPECT_EQ(outcome(writer->office_call(cmd::Whoami{})), "share.denied.deviceRevoked");
    EXPECT_EQ(outcome(writer->office_call(cmd::Whoami{})), "share.denied.deviceRevoked");
}

TEST_F(Hosting, APersonsHoldsGoWithTheirLastConnection) {
    const fs::path lib = scratch_.path() / "library";
    test::gs_pdf(lib / "a.pdf", "first");
    ASSERT_FALSE(engine_->set_library_folder(lib));
    const std::string token = pair();
    // Two sessions of the same person on the same computer; the marks and the check-out below are
    // taken through the first one only.
    auto first = sign_in(token);
    auto second = sign_in(token);
    const FreeValue mark{{"id", "m1"}, {"x", 1}};
    ASSERT_EQ(outcome(first->office_call(cmd::SeedMarkup{"d1", {mark}})), "ok:markup");
    ASSERT_EQ(outcome(first->office_call(cmd::HoldMarkup{"d1", "m1", "s1"})), "ok:done");
    ASSERT_EQ(outcome(first->office_call(cmd::CheckOut{"d1", 1, "s1"})), "ok:saved");
    // Asks the engine directly as the host itself, so looking at the holds opens no connection
    // that could keep them alive.
    const auto holds = [&] {
        const auto state = engine_->execute(engine_->host_actor(), cmd::Markup{"d1", 0});
        return std::get<resp::Markup>(std::get<Response>(state)).state.holds.size();
    };
    EXPECT_EQ(holds(), 1u);
    first.reset();
    // That something does not happen cannot be polled for, so the host gets a fixed time to notice
    // the closed connection.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(holds(), 1u) << "the same person is still connected from this computer";
    second.reset();
    EXPECT_TRUE(eventually([&] { return holds() == 0; }));
    // Not waited for: the check-out has to be gone by the time the last hold is.
    EXPECT_TRUE(engine_->checkouts().empty());
    EXPECT_TRUE(server_->connected_computers().empty());
}

TEST_F(Hosting, StoppingEndsSessionsAndTheSamePortServesAgain) {
    const std::string token = pair();
    auto conn = sign_in(token);
    const std::uint16_t port = server_->port();
    server_->stop();
    // On a quiet but living connection a poll returns nothing, so it is repeated, for at most
    // about 2 s, until the client notices the end and throws.
    EXPECT_THROW(
        {
            for (int i = 0; i < 20; ++i) conn->poll_office_news(100ms);
        },
        WireError);
    // Unlike the poll, a call on a lost connection reports the loss as an error value.
    EXPECT_EQ(outcome(conn->office_call(cmd::Whoami{})), "share.err.connectionLost");
    EXPECT_TRUE(eventually([&] { return server_->connected_computers().empty(); }));
    EXPECT_TRUE(eventually([&] { return server_->open_connections() == 0; }));
    server_.reset();
    // A quick restart keeps the port.
    server_ = HostServer::start(Listener::bind("127.0.0.1", port), engine_, identity_, HostOptions{"hostbox"});
    EXPECT_EQ(server_->port(), port);
    // The token was issued by the first server and still works, because paired computers are kept
    // in the engine's book, which both servers share.
    EXPECT_EQ(outcome(sign_in(token)->office_call(cmd::Whoami{})), "ok:whoami");
}

TEST_F(Hosting, PendingConnectionsAreCappedByDroppingTheOldest) {
    const auto connect_raw = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(server_->port());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // With this limit a read on a connection the host keeps open ends with EAGAIN after 3 s
        // and does not hang the test.
        timeval tv{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd;
    };
    const auto closed = [](int fd) {
        char byte = 0;
        return ::recv(fd, &byte, 1, 0) <= 0 && errno != EAGAIN;
    };
    // In all: the newcomer is served, the oldest pending connection is dropped.
    server_.reset();
    HostOptions options;
    options.max_unauthenticated = 2;
    start(options);
    std::vector<int> raw;
    for (int i = 0; i < 3; ++i) {
        raw.push_back(connect_raw());
        // Waits for 1, 2 and 2 open connections in turn. The first two are thus known to be
        // accepted in order, which makes raw[0] the oldest when the third arrives.
        ASSERT_TRUE(eventually([&] { return server_->open_connections() >= std::min(i + 1, 2); }));
    }
    EXPECT_TRUE(closed(raw[0])) << "the oldest is closed";
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 2; }));
    // The pairing is itself a pending connection at first, and gets its place by pushing out the
    // oldest of the two.
    EXPECT_EQ(refusal_of([&] { pair(); }), "ok") << "while two wait in their handshake, a pairing goes through";
    EXPECT_EQ(refusal_of([&] { sign_in(pair()); }), "ok");
    for (int fd : raw) ::close(fd);
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 0; }));

    // One address's share: a burst goes past it; an old pending connection of that
    // address makes room for a new one of the same address.
    server_.reset();
    options = {};
    options.max_unauthenticated_per_address = 2;
    start(options);
    raw.clear();
    // Three at once exceed the share of 2, but none is old enough to be dropped, so all three
    // stay.
    for (int i = 0; i < 3; ++i) raw.push_back(connect_raw());
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 3; }));
    // Longer than the 2 s after which a pending connection may be pushed out, yet shorter than the
    // 3 s handshake time-out, so it is the newcomer and not the deadline that ends raw[0].
    std::this_thread::sleep_for(2100ms);
    raw.push_back(connect_raw());
    EXPECT_TRUE(closed(raw[0])) << "the address's oldest, pending for 2 s, is dropped";
    // Three again: one dropped, one added.
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 3; }));
    for (int fd : raw) ::close(fd);
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 0; }));
}

TEST_F(Hosting, ADroppedPendingConnectionIsToldTheHostIsBusyAndTheClientTriesOnceMore) {
    server_.reset();
    HostOptions options;
    options.max_unauthenticated = 1;
    start(options);
    // A connection that has its Hello and has not greeted yet, then a newcomer: the
    // first is dropped to make room and told why.
    auto waiting = TlsStream::connect("127.0.0.1", server_->port(), TlsConfig::client(std::nullopt));
    waiting->set_read_timeout(5s);
    // With the Hello read, TLS is established and the host is waiting for the greeting, so it can
    // still send a readable refusal on this connection.
    read_hello_frame(*waiting);
    ASSERT_TRUE(eventually([&] { return server_->open_connections() == 1; }));
    auto newcomer = TlsStream::connect("127.0.0.1", server_->port(), TlsConfig::client(std::nullopt));
    const Welcome told = read_welcome_frame(*waiting);
    const auto* refused = std::get_if<welcome::Refused>(&told);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->said.key, "share.err.hostBusy");
    EXPECT_EQ(refused->reason, "the host is busy with other connections \u2014 try again in a moment");
    std::uint8_t byte = 0;
    // Reading 0 bytes means the end of the stream in good order; a reset would throw or fail
    // instead.
    EXPECT_EQ(waiting->read_some(std::span(&byte, 1)), 0u) << "then the host closes in order";
    // A refused sign-in, from a client that sends more after its greeting (bytes the
    // host never reads): the refusal, then the host's closing alert, not a reset.
    auto refused_sign_in = TlsStream::connect("127.0.0.1", server_->port(), TlsConfig::client(std::nullopt));
    refused_sign_in->set_read_timeout(5s);
    read_hello_frame(*refused_sign_in);
    write_greeting_frame(*refused_sign_in, greeting::Authenticate{"no such token", "alice", kPassword});
    const std::string more(4096, 'x');
    // Closing a TCP socket with unread data makes the system send a reset, which can destroy an
    // answer still on its way. These bytes provoke that case, and the refusal must arrive all the
    // same.
    refused_sign_in->write_all(std::span(reinterpret_cast<const std::uint8_t*>(more.data()), more.size()));
    const Welcome answer = read_welcome_frame(*refused_sign_in);
    ASSERT_TRUE(std::holds_alternative<welcome::Refused>(answer));
    EXPECT_EQ(std::get<welcome::Refused>(answer).said.key, "share.signIn.notPaired");
    EXPECT_EQ(refused_sign_in->read_some(std::span(&byte, 1)), 0u);
    refused_sign_in.reset();
    newcomer.reset();
    waiting.reset();
    server_.reset();

    // A host made by hand that is busy for the first `busy` connections: the client
    // tries once more after a short wait, and no more.
    for (const int busy : {1, 2}) {
        Listener listener = Listener::bind("127.0.0.1", 0);
        const TlsConfig config = TlsConfig::server(identity_);
        // A plain int is enough: the host thread alone counts, and the test reads it only after
        // the join.
        int served = 0;
        std::thread host([&] {
            // Ready for one connection more than it refuses. With busy 1 the client's second try
            // is welcomed; with busy 2 both tries are refused and the third round waits in vain,
            // until the shutdown of the listening socket wakes the poll and makes accept4 fail.
            for (int i = 0; i < busy + 1; ++i) {
                pollfd p{listener.fd(), POLLIN, 0};
                if (::poll(&p, 1, 3000) != 1) return;
                const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) return;  // the test is over
                auto stream = TlsStream::accept(fd, config);
                ++served;
                write_hello_frame(*stream, Hello{1, "hostbox", "Office", false});
                if (i < busy) {
                    // Sent straight after the Hello without reading a greeting, as a host does
                    // that drops a connection still pending.
                    write_welcome_frame(*stream, Welcome{welcome::Refused{"busy", said("share.err.hostBusy")}});
                    continue;
                }
                read_greeting_frame(*stream);
                write_welcome_frame(*stream, Welcome{welcome::Authenticated{Actor{1, "Alice", Role::Editor, false}}});
            }
        });
        const auto started = Clock::now();
        const std::string got = refusal_of([&] {
            OfficeConnection::sign_in("127.0.0.1", listener.port(), identity_.fingerprint, "token", "alice", kPassword);
        });
        const auto took = Clock::now() - started;
        ::shutdown(listener.fd(), SHUT_RDWR);
        host.join();
        // Two in both cases: a client without the retry would give 1, one that kept trying would
        // give 3 with busy 2.
        EXPECT_EQ(served, 2) << busy;
        EXPECT_EQ(got, busy == 1 ? "ok" : "share.err.hostBusy {}") << busy;
        EXPECT_GE(took, 100ms) << "the second try waits";
    }
}

TEST_F(Hosting, APendingConnectionHasOneDeadlineForItsWholeGreeting) {
    // The fixture's handshake time-out is 3 s: a greeting announced and then sent a
    // byte every 500 ms (well within each read's time-out) is cut at that deadline.
    auto tls = TlsStream::connect("127.0.0.1", server_->port(), TlsConfig::client(server_->fingerprint()));
    const auto start = Clock::now();
    read_hello_frame(*tls);
    // The length is 200, high byte first, and only the first byte of the body follows. At one
    // blank every 500 ms the other 199 would take well over a minute, so the greeting cannot be
    // complete before the deadline.
    const std::uint8_t header[] = {0, 0, 0, 200, '{'};
    tls->write_all(header);
    bool open = true;
    while (open && Clock::now() - start < 120s) {
        std::this_thread::sleep_for(500ms);
        const std::uint8_t blank[] = {' '};
        // Once the host has closed, the write may fail. That is ignored, because the host's own
        // count of open connections decides when the loop ends.
        try {
            tls->write_all(blank);
        } catch (const std::exception&) {
        }
        open = server_->open_connections() == 1;
    }
    const auto took = Clock::now() - start;
    EXPECT_FALSE(open);
    // The clock here starts only after the TLS connection is made, when the host's 3 s may already
    // be running, so a little less is accepted.
    EXPECT_GT(took, 2500ms);
}

// A host made by hand: TLS on an accepted socket, then frames written as the test says.
class HandHost {
public:
    explicit HandHost(const HostIdentity& identity)
        : listener_(Listener::bind("127.0.0.1", 0)), config_(TlsConfig::server(identity)) {}
    std::unique_ptr<OfficeConnection> connect(const std::string& fingerprint) {
        std::unique_ptr<TlsStream> server_side;
        // Both sides of a TLS handshake must act at the same time, so the host's side runs on a
        // thread of its own. The join comes before `server_side` is read.
        std::thread accepter([&] {
            const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            server_side = TlsStream::accept(fd, config_);
        });
        auto client = TlsStream::connect("127.0.0.1", listener_.port(), TlsConfig::client(fingerprint));
        accepter.join();
        stream_ = std::move(server_side);
        // The connection is built directly from a Hello and an Actor, so no greeting is exchanged
        // and the first bytes the client reads are those the test writes.
        return std::make_unique<OfficeConnection>(std::move(client), Hello{1, "handhost", "Office", false},
                                                  Actor{1, "Alice", Role::Editor, false});
    }
    // Adds no framing, so a test can send half a frame or several at once.
    void write(std::string_view bytes) {
        stream_->write_all(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    static std::string frame(const Reply& reply) {
        const std::string body = serialize_reply(reply);
        std::string out;
        // Four bytes of length, high byte first, then the body: a body of 300 bytes starts with 0,
        // 0, 1, 44.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((body.size() >> shift) & 0xFF));
        return out + body;
    }

private:
    Listener listener_;
    TlsConfig config_;
    std::unique_ptr<TlsStream> stream_;
};

TEST_F(Hosting, AHostThatCannotProveTheCodeIsAnImpostor) {
    // A host made by hand answers a pairing "paired" with a made-up proof.
    Listener listener = Listener::bind("127.0.0.1", 0);
    const TlsConfig config = TlsConfig::server(identity_);
    std::thread impostor([&] {
        auto stream = TlsStream::accept(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC), config);
        write_hello_frame(*stream, Hello{1, "hostbox", "Office", true});
        read_greeting_frame(*stream);
        // The host claims success, but its proof of 64 zeros was not made from the code. The
        // client has to check it and refuse by itself, since nothing the host says here is a
        // refusal.
        write_welcome_frame(*stream, Welcome{welcome::Paired{"ABCDEFGHJKLMNPQRTUVWXY23", std::string(64, '0')}});
        stream->close_notify();
    });
    EXPECT_EQ(refusal_of([&] { pair_with_office("127.0.0.1", listener.port(), "ABCD-EFGH", "pc", std::nullopt); }),
              "share.pair.impostor {}");
    impostor.join();
}

TEST_F(Hosting, TheClientKeepsPartFramesAndBreaksOnAForeignReply) {
    HandHost hand(identity_);
    auto conn = hand.connect(identity_.fingerprint);
    // Id 0 marks a push that answers no request; 42 is the news number the poll should return.
    const std::string news = HandHost::frame(Reply{0, Response{resp::NewsBatch{News{42, false, {}}}}});
    // Seven bytes hold the whole length and the first three bytes of the body, so the client knows
    // how much is missing.
    hand.write(news.substr(0, 7));
    EXPECT_FALSE(conn->poll_office_news(150ms)) << "half a frame is not news yet";
    hand.write(news.substr(7));
    EXPECT_EQ(conn->poll_office_news(150ms), 42u) << "and its first half was kept";
    // Two frames in one write: a lower push keeps the higher number.
    hand.write(HandHost::frame(Reply{0, Response{resp::NewsBatch{News{40, false, {}}}}}) +
               HandHost::frame(Reply{0, Response{resp::NewsBatch{News{44, false, {}}}}}));
    // The poll takes one frame and returns the highest number seen so far, so the push of 40 gives
    // 42. The frame with 44 stays in the read buffer for the next poll.
    EXPECT_EQ(conn->poll_office_news(150ms), 42u);
    EXPECT_EQ(conn->poll_office_news(150ms), 44u);
    // The first request has id 1; a reply to id 7 fails it and breaks the connection.
    hand.write(HandHost::frame(Reply{7, Response{resp::Done{}}}));
    // The foreign reply is already waiting when the request goes out. The mismatch comes back as
    // an error value, not as an exception.
    const auto failed = conn->office_call(cmd::Whoami{});
    EXPECT_EQ(outcome(failed), "share.err.internal");
    EXPECT_EQ(std::get<CommandError>(failed).message,
              "the connection to the office failed: protocol: reply 7 does not match request 1");
    EXPECT_TRUE(conn->broken());
    const auto lost = conn->office_call(cmd::Whoami{});
    EXPECT_EQ(outcome(lost), "share.err.connectionLost");
    // The name comes from the Hello the connection was made with.
    EXPECT_EQ(std::get<CommandError>(lost).said.params.at("host"), "handhost");
}

}  // namespace
}  // namespace vellumo::share

namespace vellumo::share {
namespace {

// Out of descriptors, accept fails with EMFILE: the listener waits and accepts
// again once connections have ended, and reports no problem.
TEST(HostListener, RunningOutOfDescriptorsIsWaitedOut) {
    Scratch scratch;
    const HostIdentity identity = load_or_create_identity(scratch.path() / "office");
    // One pipe tells the child when to look; the other brings back first the port and then the
    // verdict.
    int to_child[2], from_child[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    // The host runs in a child process because the descriptor limit applies to a whole process and
    // would otherwise starve the test itself. The child leaves through _exit, so it runs neither
    // the parent's destructors nor the rest of the tests.
    const pid_t child = ::fork();
    if (child == 0) {
        auto engine = std::make_shared<Engine>(BookStore::load(scratch.path() / "office"), "hostbox");
        auto server = HostServer::start(Listener::bind("127.0.0.1", 0), engine, identity, HostOptions{"hostbox"});
        std::size_t open_fds = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++open_fds;
        // Set after the server has started and just above what is in use, counting the descriptor
        // of the listing itself, so the host has room for a handful of connections but not for the
        // twelve that follow.
        const rlimit low{open_fds + 4, open_fds + 4};
        ::setrlimit(RLIMIT_NOFILE, &low);
        const std::uint16_t port = server->port();
        (void)!::write(from_child[1], &port, sizeof port);
        // Blocks until the parent has finished its burst and opened the last connection.
        char go = 0;
        (void)!::read(to_child[0], &go, 1);
        bool served = false;
        for (auto until = Clock::now() + 5s; Clock::now() < until && !served; std::this_thread::sleep_for(20ms))
            served = server->open_connections() == 1;
        // Exactly one open connection means the burst has been cleaned up and the last one
        // accepted; running out must not have been recorded as a problem of the listener.
        const bool ok = served && !server->listener_problem();
        (void)!::write(from_child[1], &ok, 1);
        ::_exit(0);
    }
    std::uint16_t port = 0;
    // Also makes the parent wait until the child is listening and its limit is in force.
    ASSERT_EQ(::read(from_child[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    const auto connect_raw = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    std::vector<int> many;
    // These connects succeed even while the host cannot accept, because the system completes them
    // in the listening socket's queue.
    for (int i = 0; i < 12; ++i) many.push_back(connect_raw());
    std::this_thread::sleep_for(500ms);  // the host accepts until EMFILE, then waits
    for (int fd : many) ::close(fd);
    std::this_thread::sleep_for(1500ms);  // their handshakes fail and end
    // Opened before the signal, so the child has up to 5 s to see it accepted.
    const int last = connect_raw();
    const char go = 1;
    (void)!::write(to_child[1], &go, 1);
    bool ok = false;
    EXPECT_EQ(::read(from_child[0], &ok, 1), 1);
    EXPECT_TRUE(ok) << "the host accepts again after running out of descriptors";
    ::close(last);
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vellumo::share
