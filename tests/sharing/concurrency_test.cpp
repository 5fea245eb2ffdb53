// The sharing state's threads and locks: the engine opened once, the host's and
// the client's news threads, disconnecting during a reply that never comes, a
// link that breaks, and starting to host racing against connecting. Also built
// with ThreadSanitizer (tests/tsan).
#include "fakes.hpp"
#include "sharing/service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <latch>
#include <random>
#include <thread>

namespace vellumo::sharing {
namespace {

using namespace std::chrono_literals;
using testing::FakeNetwork;
using testing::RecordingHost;

// A temporary folder for one test, removed with it. Two random numbers in its name keep runs at
// the same time apart.
class Folder {
public:
    Folder() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("vellumo-sharing-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        // With an error code remove_all reports failure without throwing, as a destructor needs.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::string kHostPrint(64, 'c');

struct World {
    Folder folder;
    RecordingHost host;
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<EventSender> events = std::make_shared<EventSender>(&host);
    std::unique_ptr<Sharing> sharing;

    World() {
        sharing = std::make_unique<Sharing>(folder.path(), network);
        sharing->set_app_handle(events);
        // The host is written straight into the remembered ones, so `connect` works without
        // pairing first.
        sharing->paired().remember_pairing(share::PairedHost{kHostPrint, "tok", "Office", "hostbox", "192.0.2.1:7374"});
    }
    ~World() {
        // The Sharing goes first, while the sender it was given still has a host to report to. The
        // sender is then cut off from `host`, to which it holds a plain pointer, before `host`
        // itself is destroyed.
        sharing.reset();
        events->detach();
    }
    SessionInfo connect() { return share_connect_body(*sharing, events, kHostPrint, "ann", "secret-password"); }
};

// Asks every 10 ms and once more after the limit. The long limit costs time only when a test
// fails, and leaves room for slow runs under ThreadSanitizer.
template <typename F>
bool eventually(F&& test, std::chrono::milliseconds limit = 120000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (test()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return test();
}

TEST(SharingThreads, TheEngineOpensOnceForCommandsAtTheSameMoment) {
    World w;
    std::latch start(8);
    std::vector<std::future<std::shared_ptr<share::Engine>>> opened;
    for (int i = 0; i < 8; ++i)
        opened.push_back(std::async(std::launch::async, [&] {
            // The latch holds each thread until all eight have arrived, so that they ask for the
            // engine as nearly together as possible.
            start.arrive_and_wait();
            return w.sharing->open_host_engine();
        }));
    const auto first = opened[0].get();
    // The pointers are compared: each caller must get the very same engine, not an equal one.
    for (std::size_t i = 1; i < opened.size(); ++i) EXPECT_EQ(opened[i].get(), first);
    EXPECT_TRUE(w.sharing->host_news_running());
    EXPECT_TRUE(std::filesystem::is_directory(w.folder.path() / "office"));
}

TEST(SharingThreads, TheOfficesNewsReachesTheWindowOnlyWhileNoLinkIsPresent) {
    World w;
    rename_office(*w.sharing, "Studio");
    ASSERT_TRUE(eventually([&] { return w.host.count("share-news") == 1; }));
    // The counter starts at the engine's creation time in milliseconds.
    const auto first = w.host.events().back().second.get<std::uint64_t>();
    // In milliseconds this is a moment in 2020, so a counter that started from zero would fail
    // here.
    EXPECT_GT(first, 1'600'000'000'000u);

    w.connect();
    rename_office(*w.sharing, "Studio 2");
    // That something does not happen can only be shown by waiting. While the link is present the
    // office's own news must not reach the window.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(w.host.count("share-news"), 1u);
    disconnect_office(*w.sharing);
    rename_office(*w.sharing, "Studio 3");
    ASSERT_TRUE(eventually([&] { return w.host.count("share-news") == 2; }));
    // The second rename still counted although it was not sent: the counter went from `first` to
    // +1 unseen, and then to +2 with the third.
    EXPECT_EQ(w.host.events().back().second.get<std::uint64_t>(), first + 2);
}

TEST(SharingThreads, DisconnectingEndsAReplyThatNeverComesWithoutWaitingForIt) {
    World w;
    w.connect();
    auto link = w.network->link();
    link->hold_calls();
    const auto before = w.sharing->generation()->load();
    auto pending = std::async(std::launch::async, [&] { return share_execute_body(*w.sharing, share::cmd::Whoami{}); });
    // The command has to be inside its exchange before the disconnect; otherwise it could fail
    // earlier, for lack of a link, and show nothing.
    link->wait_until_calling();

    // The status does not wait behind the exchange.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(share_status_snapshot(*w.sharing).session.has_value());
    disconnect_office(*w.sharing);
    EXPECT_FALSE(share_status_snapshot(*w.sharing).session.has_value());
    // (The exchange is held until released below: a status that waited on it would not come back.)
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);

    try {
        // The pending command must end with an error of its own, not hang and not answer.
        pending.get();
        FAIL() << "the pending command answered";
    } catch (const ShareError& e) {
        EXPECT_EQ(e.key(), "share.err.connectionLost");
    }
    EXPECT_TRUE(link->is_shut());
    EXPECT_EQ(w.sharing->generation()->load(), before + 1);
    // Gives a mistaken `share-lost` time to arrive. The user asked for this disconnect, so it is
    // not a loss to report.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(w.host.count("share-lost"), 0u);
}

TEST(SharingThreads, ALinkWhoseHostWentAwayIsDroppedAndReportedOnce) {
    World w;
    w.connect();
    auto link = w.network->link();
    link->push_news(42);
    ASSERT_TRUE(eventually([&] { return w.host.count("share-news") == 1; }));
    // The host's number is passed on unchanged.
    EXPECT_EQ(w.host.events().back().second, app::Json(42));

    link->fail();
    ASSERT_TRUE(eventually([&] { return w.host.count("share-lost") == 1; }));
    EXPECT_EQ(w.host.events().back().second, app::Json(nullptr));
    // The dead link is removed as well as reported, so later commands do not try to use it.
    EXPECT_EQ(w.sharing->client()->current(), nullptr);
    EXPECT_TRUE(link->is_shut());
    // Leaves time for a second report, which the count below must not show.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(w.host.count("share-lost"), 1u);
    // No link and not hosting: nothing runs here.
    try {
        share_execute_body(*w.sharing, share::cmd::Whoami{});
        FAIL();
    } catch (const ShareError& e) {
        EXPECT_EQ(e.key(), "share.err.notConnected");
    }
}

TEST(SharingThreads, ACallThatBreaksTheLinkDropsIt) {
    World w;
    w.connect();
    auto link = w.network->link();
    link->break_calls();
    // Here a command is the first to meet the broken link. The caller gets the error, and the link
    // is dropped before the call returns.
    EXPECT_THROW(share_execute_body(*w.sharing, share::cmd::Describe{}), ShareError);
    EXPECT_EQ(w.sharing->client()->current(), nullptr);
    ASSERT_TRUE(eventually([&] { return w.host.count("share-lost") == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(w.host.count("share-lost"), 1u);
}

TEST(SharingThreads, ConnectingAgainReplacesTheLinkWithoutReportingALoss) {
    World w;
    w.connect();
    // The test keeps its own hold on the first link, to look at it after it has been replaced.
    auto first = w.network->link();
    const auto session = w.connect();
    EXPECT_EQ(session.signed_in_as, "Ann");
    EXPECT_TRUE(first->is_shut());
    EXPECT_FALSE(w.network->link()->is_shut());
    // The news thread of the first link could take its closing for a loss, so it gets time to
    // report one.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(w.host.count("share-lost"), 0u);
    EXPECT_NE(w.sharing->client()->current(), nullptr);
    // whoami refreshes who the session is signed in as.
    const auto who = share_execute_body(*w.sharing, share::cmd::Whoami{});
    EXPECT_EQ(std::get<share::resp::Whoami>(who).actor.role, share::Role::Reviewer);
    // The session takes over the role from the answer, so the status shows a change made at the
    // host.
    EXPECT_EQ(share_status_snapshot(*w.sharing).session->role, share::Role::Reviewer);
}

TEST(SharingThreads, StartingToHostAndConnectingCannotBothSucceed) {
    // Which side wins depends on timing, so the race is run many times, each with a fresh state.
    for (int round = 0; round < 30; ++round) {
        World w;
        // The engine is opened beforehand, so that opening it does not delay the hosting side and
        // the two meet more closely.
        w.sharing->open_host_engine();
        std::latch start(2);
        auto hosting = std::async(std::launch::async, [&] {
            start.arrive_and_wait();
            try {
                share_start_body(*w.sharing);
                return true;
            } catch (const ShareError&) {
                return false;
            }
        });
        auto connecting = std::async(std::launch::async, [&] {
            start.arrive_and_wait();
            try {
                w.connect();
                return true;
            } catch (const ShareError&) {
                return false;
            }
        });
        const bool hosted = hosting.get(), connected = connecting.get();
        // Exactly one side must win: this fails if both succeed and also if both are refused.
        EXPECT_NE(hosted, connected) << "round " << round;
        // `hosting()` is read under its lock. The state itself must agree with what the two calls
        // answered.
        std::lock_guard lock(w.sharing->hosting_lock());
        EXPECT_EQ(w.sharing->hosting().has_value(), hosted);
        EXPECT_EQ(w.sharing->client()->current() != nullptr, connected);
    }
}

}  // namespace
}  // namespace vellumo::sharing
