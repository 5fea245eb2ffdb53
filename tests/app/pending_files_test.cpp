/*
 * Checks how launch arguments become a first-in, first-out queue of PDF paths, and how commands
 * take from it. The queue belongs to no command table or host: each call here builds new ones and
 * still finds what was pushed before, which is why the fixture clears it around each test. PDF
 * arguments that are not valid UTF-8 cannot be queued and go to a separate list of display names.
 * A later launch feeds the same queue and also notifies the host.
 */
#include "app/pending_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

using namespace vellumo::app;
namespace fs = std::filesystem;

namespace {

class RecordingHost : public Host {
public:
    // Each entry is the event name, a colon and the payload as JSON, so a null payload ends in
    // ":null".
    std::vector<std::string> events;
    int presented = 0;
    void emit(std::string_view event, const Json& payload) override {
        events.push_back(std::string(event) + ":" + payload.dump());
    }
    void present_main_window() override { ++presented; }
};

// Returns without waiting for the callback, so it suits only commands that answer before
// dispatch_command returns.
Reply call_at_once(const std::string& name) {
    CommandTable t;
    register_pending_file_commands(t);
    NoWindowHost host;
    Runtime rt(1, 1);
    CallContext ctx(host, rt);
    Reply out;
    EXPECT_TRUE(dispatch_command(t, Request{name, Payload::json("{}")}, ctx, [&](Reply r) { out = std::move(r); }));
    return out;
}

struct PendingFiles : ::testing::Test {
    void SetUp() override { clear_pending_files(); }
    void TearDown() override { clear_pending_files(); }
};

}  // namespace

TEST_F(PendingFiles, CollectsPdfArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string base;
        std::vector<std::string> expected;
    };
    // The suffix is compared without regard to case and only at the end: a.PDF passes, c.pdf.txt
    // does not. Relative paths are joined to the base, absolute ones stay as given, and an empty
    // base leaves rel.pdf unchanged. The lone \xff is not UTF-8, so that argument is dropped while
    // ok.pdf after it is kept.
    const Case cases[] = {
        {{"/usr/bin/vellumo"}, "/w", {}},
        {{"/usr/bin/vellumo", "docs/a.PDF", "/x/b.pdf", "--verbose", "notes.txt", "c.pdf.txt"},
         "/work",
         {"/work/docs/a.PDF", "/x/b.pdf"}},
        {{"prog", ".pdf"}, "/w", {"/w/.pdf"}},
        {{"prog", "rel.pdf"}, "", {"rel.pdf"}},
        {{"prog", "a|b.pdf"}, "/w", {"/w/a|b.pdf"}},
        {{"prog", "bad\xff.pdf", "ok.pdf"}, "/w", {"/w/ok.pdf"}},
        {{"prog", "d\xc3\xa9j\xc3\xa0.Pdf"}, "/w", {"/w/d\xc3\xa9j\xc3\xa0.Pdf"}},
    };
    for (const auto& c : cases) EXPECT_EQ(collect_pending_pdf_args(c.args, c.base), c.expected);
}

TEST_F(PendingFiles, NamesThePdfArgumentsThatAreNotText) {
    const std::vector<std::string> args{"prog", "/w/caf\xe9 \xff.pdf", "ok.pdf", "bad\xff.txt",
                                        "/x/d\xc3\xa9j\xc3\xa0.pdf"};
    // Only the file name is listed, with U+FFFD (bytes ef bf bd) in place of each bad byte. The
    // .txt argument is not text either, but it is no PDF and goes unreported.
    EXPECT_EQ(collect_unnamable_pdf_args(args), std::vector<std::string>{"caf\xef\xbf\xbd \xef\xbf\xbd.pdf"});
    queue_launch_files(args, "/w");
    EXPECT_EQ(call_at_once("get_pending_file").value, "/w/ok.pdf");
    EXPECT_EQ(call_at_once("get_pending_file").value, "/x/d\xc3\xa9j\xc3\xa0.pdf");
    // Taking the list empties it, so the second call answers an empty array.
    EXPECT_EQ(call_at_once("take_unnamable_pending_files").value, Json::array({"caf\xef\xbf\xbd \xef\xbf\xbd.pdf"}));
    EXPECT_EQ(call_at_once("take_unnamable_pending_files").value, Json::array());
}

TEST_F(PendingFiles, QueueIsFirstInFirstOut) {
    EXPECT_EQ(call_at_once("get_pending_file").value, nullptr);
    push_pending_files({"/a.pdf"});
    // /a.pdf is queued a second time on purpose: duplicates are kept, each in its own place.
    push_pending_files({"/b.pdf", "/a.pdf"});
    EXPECT_EQ(call_at_once("get_pending_file").value, "/a.pdf");
    EXPECT_EQ(call_at_once("get_pending_file").value, "/b.pdf");
    EXPECT_EQ(call_at_once("get_pending_file").value, "/a.pdf");
    EXPECT_EQ(call_at_once("get_pending_file").value, nullptr);
}

TEST_F(PendingFiles, UnreadableFileIsDroppedAndTheNextOneStaysQueued) {
    const fs::path dir = fs::temp_directory_path() / ("vellumo-pending-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "good.pdf";
    std::ofstream(good, std::ios::binary) << "%PDF-1.4\n\xff";
    push_pending_files({(dir / "missing.pdf").string(), good.string()});

    testing::internal::CaptureStderr();
    // One call uses up one entry even when reading fails. The reply is null, just as for an empty
    // queue, and the reason goes to standard error.
    EXPECT_EQ(call_at_once("get_pending_file_data").value, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Failed to read pending file " + (dir / "missing.pdf").string() + ": No such file or directory\n");

    const Reply r = call_at_once("get_pending_file_data");
    EXPECT_EQ(r.value["path"], good.string());
    EXPECT_EQ(r.value["name"], "good.pdf");
    // The pair is an offset and a length into the reply's bytes: eight characters of %PDF-1.4, the
    // newline and \xff make 10.
    EXPECT_EQ(r.value["data"], Json({{"$bytes", {0, 10}}}));
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "%PDF-1.4\n\xff");
    // Keys in the record's order.
    EXPECT_EQ(r.value.begin().key(), "path");
    EXPECT_EQ(call_at_once("get_pending_file_data").value, nullptr);
    fs::remove_all(dir);
}

TEST_F(PendingFiles, LaterLaunchQueuesRaisesAndEmits) {
    RecordingHost host;
    on_second_instance(host, {"/bin/vellumo", "x.pdf", "y.txt"}, "/home/u");
    // A launch without a PDF still raises the window and emits the event, so two launches give two
    // of each.
    on_second_instance(host, {"/bin/vellumo"}, "/home/u");
    EXPECT_EQ(host.presented, 2);
    EXPECT_EQ(host.events, (std::vector<std::string>{"open-pending-files:null", "open-pending-files:null"}));
    EXPECT_EQ(pop_pending_file(), "/home/u/x.pdf");
    EXPECT_EQ(pop_pending_file(), std::nullopt);
}
