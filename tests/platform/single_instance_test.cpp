/*
 * Checks how launches sharing one folder agree on who runs: acquire makes the caller the primary,
 * hands its arguments to the one already running, or lets it run alone. The primary takes messages
 * either one at a time through accept_one or through a HandoverListener, which passes them to a
 * sink on Received. A later launch blocks until it is answered, so tests that need both sides at
 * once put one on another thread. The folder holds instance.lock, which decides who is primary,
 * and instance.sock, which carries the messages.
 */
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using namespace vellumo::platform;
namespace fs = std::filesystem;

namespace {

// Names the folder without creating it, so a test can let acquire make it. The process id keeps
// test runs going on at the same time apart.
fs::path fresh_dir(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("vellumo-si-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

}  // namespace

TEST(SingleInstance, HandoverRoundTripsAnyBytes) {
    // The bars, the empty argument and the invalid UTF-8 would each be damaged by a format that
    // joined fields with a separator or treated them as text.
    const Handover h{"/home/u/dir|with|bars", {"/usr/bin/vellumo", "a|b.pdf", "", "\xff\xfe.pdf"}};
    const auto back = decode_handover(encode_handover(h));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cwd, h.cwd);
    EXPECT_EQ(back->args, h.args);
    EXPECT_FALSE(decode_handover(""));
    // The first four bytes announce a length of 5, but only two bytes follow, so decoding must
    // refuse instead of reading past the end.
    EXPECT_FALSE(decode_handover(std::string("\0\0\0\5ab", 6)));
}

TEST(SingleInstance, LaterLaunchHandsOverToTheRunningOne) {
    const fs::path dir = fresh_dir("handover");
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_EQ(first.outcome(), SingleInstance::Outcome::Primary);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The acquire below does not return until its message is answered, so the first instance has
    // to accept on another thread. The poll gives up after five seconds.
    auto received = std::async(std::launch::async, [&] {
        pollfd p{first.listen_fd(), POLLIN, 0};
        ::poll(&p, 1, 5000);
        return first.accept_one();
    });
    auto second = SingleInstance::acquire(dir, {"/w", {"/bin/vellumo", "x.pdf"}});
    EXPECT_EQ(second.outcome(), SingleInstance::Outcome::HandedOver);
    auto h = received.get();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->cwd, "/w");
    EXPECT_EQ(h->args, (std::vector<std::string>{"/bin/vellumo", "x.pdf"}));
    fs::remove_all(dir);
}

TEST(SingleInstance, StaleSocketOfACrashedRunIsReplaced) {
    const fs::path dir = fresh_dir("stale");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    { auto crashed = SingleInstance::acquire(dir, {}); }  // lock released, socket file left behind
    ASSERT_TRUE(fs::exists(dir / "instance.sock"));
    auto next = SingleInstance::acquire(dir, {});
    EXPECT_EQ(next.outcome(), SingleInstance::Outcome::Primary);
    fs::remove_all(dir);
}

TEST(SingleInstance, LockHeldButNobodyAnsweringRunsAlone) {
    const fs::path dir = fresh_dir("alone");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    Fd holder(::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600));
    // flock belongs to the open file, not to the process, so this second descriptor blocks acquire
    // even within one process. With no socket to answer, acquire stops trying after the 200 ms
    // given.
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    auto me = SingleInstance::acquire(dir, {"/", {"p"}}, std::chrono::milliseconds(200));
    EXPECT_EQ(me.outcome(), SingleInstance::Outcome::Alone);
    fs::remove_all(dir);
}

TEST(SingleInstance, RefusesAFolderThatIsALink) {
    const fs::path target = fresh_dir("target");
    const fs::path link = fresh_dir("link");
    fs::create_directories(target);
    fs::create_directory_symlink(target, link);
    auto me = SingleInstance::acquire(link, {});
    EXPECT_EQ(me.outcome(), SingleInstance::Outcome::Alone);
    // The link's target must stay untouched: a refusal that came after the socket was made would
    // leave it here.
    EXPECT_FALSE(fs::exists(target / "instance.sock"));
    fs::remove(link);
    fs::remove_all(target);
}

namespace {

// What a HandoverListener delivered, in order.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Handover> list;

    // The returned function keeps a pointer to this object, so a Received must be declared before
    // the listener that uses it and so outlive it.
    std::function<void(Handover)> sink() {
        return [this](Handover h) {
            std::lock_guard lock(mutex);
            list.push_back(std::move(h));
            changed.notify_all();
        };
    }
    // Returns the count reached, not whether the wait succeeded, so both a timeout and an extra
    // delivery show up as a wrong number.
    std::size_t wait_for(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return list.size() >= n; });
        return list.size();
    }
};

Fd connect_to(const fs::path& sock) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies one byte less than the array holds; the zeroed struct then keeps the path terminated.
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

}  // namespace

// The running instance answers late (its window is busy, or it is still
// starting): the later launch keeps waiting and hands over exactly once, where
// it used to give up after two seconds and open a second window.
TEST(SingleInstance, ALaterLaunchWaitsForABusyInstance) {
    const fs::path dir = fresh_dir("busy");
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_EQ(first.outcome(), SingleInstance::Outcome::Primary);
    auto second = std::async(std::launch::async, [&] {
        return SingleInstance::acquire(dir, {"/w", {"/bin/vellumo", "late.pdf"}}).outcome();
    });
    // Three seconds without a listener must leave the launch still waiting, neither given up nor
    // running alone.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(3000)), std::future_status::timeout);
    Received got;
    {
        HandoverListener listener(first, got.sink());
        EXPECT_EQ(second.get(), SingleInstance::Outcome::HandedOver);
        EXPECT_EQ(got.wait_for(1), 1u);
    }
    // Counted again once the listener is gone, so a message delivered twice would be seen.
    ASSERT_EQ(got.list.size(), 1u);
    EXPECT_EQ(got.list[0].args, (std::vector<std::string>{"/bin/vellumo", "late.pdf"}));
    fs::remove_all(dir);
}

// The running instance ends without taking the message: nobody accepted it, so
// the later launch becomes the running instance itself.
TEST(SingleInstance, ALaterLaunchTakesOverWhenTheInstanceEndsUnanswered) {
    const fs::path dir = fresh_dir("ends");
    // Held by pointer so that the test can end the instance in the middle, with reset.
    auto first = std::make_unique<SingleInstance>(SingleInstance::acquire(dir, {}));
    ASSERT_EQ(first->outcome(), SingleInstance::Outcome::Primary);
    auto second = std::async(std::launch::async, [&] { return SingleInstance::acquire(dir, {"/", {"p", "x.pdf"}}); });
    // Gives the second launch time to find the lock held and start waiting before the first one
    // goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first.reset();
    auto me = second.get();
    EXPECT_EQ(me.outcome(), SingleInstance::Outcome::Primary);
    // And it serves the launches after it.
    Received got;
    HandoverListener listener(me, got.sink());
    EXPECT_EQ(SingleInstance::acquire(dir, {"/", {"p", "y.pdf"}}).outcome(), SingleInstance::Outcome::HandedOver);
    EXPECT_EQ(got.wait_for(1), 1u);
    fs::remove_all(dir);
}

// Senders that stall, lie about the length or send garbage hold up the others
// only until the per-message deadline, and are neither delivered nor answered.
TEST(SingleInstance, BadSendersAreDroppedWithinTheDeadline) {
    const fs::path dir = fresh_dir("slow");
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_EQ(first.outcome(), SingleInstance::Outcome::Primary);
    Received got;
    HandoverListener listener(first, got.sink(), std::chrono::milliseconds(300));
    // The first four bytes are a big-endian length. Case one sends two of them; case two promises
    // 16 bytes and sends 3; case three claims 0x7f000000, about 2.1 billion; case four's outer
    // length of 5 is right, but the length inside it says 9 with one byte left.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"stalls in the length", std::string("\0\0", 2)},
        {"stalls in the body", std::string("\0\0\0\x10", 4) + "abc"},
        {"too long", std::string("\x7f\0\0\0", 4)},
        {"malformed body", std::string("\0\0\0\x05", 4) + std::string("\0\0\0\x09x", 5)},
    };
    std::vector<Fd> senders;
    for (const auto& c : cases) {
        senders.push_back(connect_to(dir / "instance.sock"));
        // MSG_NOSIGNAL turns a write to a closed socket into an error return; SIGPIPE would end
        // the whole test program.
        ASSERT_EQ(::send(senders.back().get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.bytes.size()))
            << c.what;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SingleInstance::acquire(dir, {"/", {"p", "ok.pdf"}}).outcome(), SingleInstance::Outcome::HandedOver);
    // (The stalled senders never finish: a handover that waited on them would never come.)
    ASSERT_EQ(got.wait_for(1), 1u);
    EXPECT_EQ(got.list[0].args.back(), "ok.pdf");
    for (std::size_t i = 0; i < senders.size(); ++i) {
        char ack = 0;
        pollfd p{senders[i].get(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1) << cases[i].what;
        // Zero means end of stream. An acknowledgement would give 1, and that must go only to a
        // message that was delivered.
        EXPECT_EQ(::recv(senders[i].get(), &ack, 1, 0), 0) << cases[i].what << ": closed without an answer";
    }
    fs::remove_all(dir);
}
