// Two Sharing states with their own data folders, one hosting on 127.0.0.1 with
// the real host server, the other pairing by code, connecting and running office
// commands over TLS; a host that stops is reported as lost, and disconnecting
// ends a reply still on its way. Multicast DNS is pointed at a bus that does not
// exist, so nothing is advertised.
#include "fakes.hpp"
#include "sharing/network.hpp"
#include "sharing/service.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

namespace vellumo::sharing {
namespace {

using namespace std::chrono_literals;
using testing::RecordingHost;

// A data folder for one test. Two random numbers in the name keep test programs running at the
// same time apart.
class Folder {
public:
    Folder() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("vellumo-loop-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        // The error_code form does not throw on a failed removal, which matters in a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& n) const { return path_ / n; }

private:
    std::filesystem::path path_;
};

// One side of the connection. The sender holds a pointer to host, so host is declared first and
// destroyed last.
struct Computer {
    RecordingHost host;
    std::shared_ptr<EventSender> events = std::make_shared<EventSender>(&host);
    std::unique_ptr<Sharing> sharing;
    explicit Computer(const std::filesystem::path& dir) : sharing(std::make_unique<Sharing>(dir, make_network())) {
        sharing->set_app_handle(events);
    }
    ~Computer() {
        // The service goes first, while its events still have somewhere to go. Detaching then cuts
        // the sender off from host, because other holders of the shared pointer may outlive this
        // object.
        sharing.reset();
        events->detach();
    }
};

template <typename F>
bool eventually(F&& test, std::chrono::milliseconds limit = 120000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (test()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look after the limit, for a condition that came true during the final sleep.
    return test();
}

// The filler stands in a PDF comment, a line starting with %, so the size can be chosen freely
// without changing the objects. Different sizes also give different contents, which the save test
// relies on.
share::Bytes pdf_bytes(std::size_t filler) {
    std::string text =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>"
        "endobj\n%" +
        std::string(filler, 'x') + "\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    return share::Bytes(text.begin(), text.end());
}

class Loopback : public ::testing::Test {
protected:
    // Done once, before a fixture creates a Sharing, because changing the environment while other
    // threads read it is a data race.
    static void SetUpTestSuite() { ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1); }

    // Declared before the computers, so it is destroyed after them and the files are removed only
    // once both services are gone.
    Folder folder;
    Computer office{folder / "host"};
    Computer laptop{folder / "client"};
    std::string fingerprint;

    // Takes both sides through the whole path: the library and the person are in place before
    // hosting starts, the window is opened to get a code, and the laptop pairs before it signs in.
    void SetUp() override {
        std::filesystem::create_directories(folder / "library");
        set_office_library(*office.sharing, (folder / "library").string());
        add_office_person(*office.sharing, "ann", "Ann", share::Role::Editor, "correct horse battery");
        share_start_body(*office.sharing);
        open_pairing_window(*office.sharing);
        std::string code;
        std::uint16_t port;
        {
            // The hosting state is read under its lock, and the block releases it before the
            // laptop asks this same host to pair. The port comes from the running server, so the
            // test does not depend on a fixed number.
            std::lock_guard lock(office.sharing->hosting_lock());
            code = *office.sharing->hosting()->pairing_code;
            port = office.sharing->hosting()->server->port();
            fingerprint = office.sharing->hosting()->server->fingerprint();
        }
        const KnownHost known =
            share_pair_body(*laptop.sharing, host_from_address("127.0.0.1:" + std::to_string(port)), code);
        // The fingerprint the client stored after pairing must be the server's own, since it is
        // what names the host when connecting next.
        ASSERT_EQ(known.fingerprint, fingerprint);
        const SessionInfo session =
            share_connect_body(*laptop.sharing, laptop.events, fingerprint, "ann", "correct horse battery");
        ASSERT_EQ(session.signed_in_as, "Ann");
    }
    void TearDown() override {
        disconnect_office(*laptop.sharing);
        stop_hosting(*office.sharing);
        // The host's connection threads are not waited for: each ends within 200 ms
        // of the stop. Let them, so none is still reading when the program ends.
        std::this_thread::sleep_for(600ms);
    }
};

TEST_F(Loopback, AClientAddsListsOpensAndSavesThroughTheOffice) {
    const share::Bytes pdf = pdf_bytes(1000);
    auto added = share_execute_body(*laptop.sharing, share::cmd::AddDocument{"Plan.pdf", pdf});
    const auto row = std::get<share::resp::Saved>(added).row;
    auto listed = share_execute_body(*laptop.sharing, share::cmd::ListDocuments{});
    ASSERT_EQ(std::get<share::resp::Documents>(listed).rows.size(), 1u);
    auto opened = share_execute_body(*laptop.sharing, share::cmd::OpenDocument{row.id});
    EXPECT_EQ(std::get<share::resp::Document>(opened).bytes, pdf);
    share::Bytes changed = pdf_bytes(2000);
    // The save names the version it is based on, and the host answers with the next one.
    auto saved = share_execute_body(*laptop.sharing, share::cmd::SaveDocument{row.id, row.version, changed});
    EXPECT_EQ(std::get<share::resp::Saved>(saved).row.version, row.version + 1);
    // Read straight from the library folder, so the check does not rest on the service's own
    // answer.
    std::ifstream in(folder / "library" / "Plan.pdf", std::ios::binary);
    EXPECT_EQ(share::Bytes(std::istreambuf_iterator<char>(in), {}), changed);
    // The host's own window hears of it; the client's too.
    EXPECT_TRUE(eventually([&] { return office.host.count("share-news") > 0; }));
    EXPECT_TRUE(eventually([&] { return laptop.host.count("share-news") > 0; }));
    EXPECT_EQ(share_status_snapshot(*office.sharing).hosting.connected.size(), 1u);
}

TEST_F(Loopback, AHostThatStopsIsReportedLostOnce) {
    stop_hosting(*office.sharing);
    ASSERT_TRUE(eventually([&] { return laptop.host.count("share-lost") == 1; }));
    // Not polled: the session must already be gone when the event is seen.
    EXPECT_FALSE(share_status_snapshot(*laptop.sharing).session);
    // Leaves time for a second report, should another path notice the same loss.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(laptop.host.count("share-lost"), 1u);
}

TEST_F(Loopback, DisconnectingDoesNotWaitForALongReply) {
    // 48 << 20 is 50,331,648 bytes of filler, enough for the reply to take a while.
    auto added = share_execute_body(*laptop.sharing, share::cmd::AddDocument{"Big.pdf", pdf_bytes(48 << 20)});
    const auto id = std::get<share::resp::Saved>(added).row.id;
    // The error is turned into its key inside the task, so both outcomes come back as a string.
    auto pending = std::async(std::launch::async, [&] {
        try {
            share_execute_body(*laptop.sharing, share::cmd::OpenDocument{id});
            return std::string("answered");
        } catch (const ShareError& e) {
            return e.key();
        }
    });
    // Gives the request time to get under way. Nothing guarantees how far it is by then, which is
    // why either outcome is accepted below.
    std::this_thread::sleep_for(20ms);
    const auto t0 = std::chrono::steady_clock::now();
    disconnect_office(*laptop.sharing);
    EXPECT_FALSE(share_status_snapshot(*laptop.sharing).session);
    // A disconnect that waited would wait for the whole 48 MB reply; the bound leaves room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    ASSERT_EQ(pending.wait_for(120s), std::future_status::ready);
    const std::string outcome = pending.get();
    EXPECT_TRUE(outcome == "answered" || outcome == "share.err.connectionLost") << outcome;
    // Leaving on purpose is not a loss, even with a reply cut off.
    EXPECT_EQ(laptop.host.count("share-lost"), 0u);
}

}  // namespace
}  // namespace vellumo::sharing
