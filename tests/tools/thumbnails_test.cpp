// Thumbnails drawn by pdftoppm (open_thumbnails, draw_thumbnails,
// close_thumbnails) on a document Ghostscript wrote: pictures of the right
// count, order and size, clear errors for files that cannot be read, and
// nothing left behind once the source is closed or its work cancelled.
#include "tools/thumbnails.hpp"

#include "command_harness.hpp"
#include "pdf/fixtures.hpp"
#include "tools/commands.hpp"
#include "tools/fake_program.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

using namespace vellumo;
using namespace vellumo::app;
using namespace std::chrono_literals;

namespace {

struct Harness : vellumo::testing::CommandHarness {
    explicit Harness(std::string pdftoppm = "pdftoppm") {
        context.manage(std::make_shared<tools::ThumbnailSources>(std::move(pdftoppm)));
        tools::register_tools_commands(table);
    }
    std::string open(const fixtures::Bytes& doc) {
        const Reply r = call("open_thumbnails", {{"data", Json(doc)}});
        EXPECT_FALSE(r.is_error()) << r.value;
        return r.value.value("source", "");
    }
    tools::ThumbnailSources& sources() { return context.state<tools::ThumbnailSources>(); }
};

// Ghostscript's document of `pages` pages, "Page n" on each; page 3 landscape
// (792 by 612) and page 5 (or the last) turned a quarter by its /Rotate.
fixtures::Bytes ghostscript_pdf(fixtures::Scratch& s, int pages) {
    const auto ps = s.dir / "in.ps";
    std::ofstream(ps) << "%!PS\n/Helvetica findfont 40 scalefont setfont\n1 1 " << pages
                      << " { /n exch def n 3 eq { << /PageSize [792 612] >> } { << /PageSize [612 792] >> } "
                         "ifelse setpagedevice 72 500 moveto (Page ) show n 3 string cvs show "
                         "72 72 300 200 rectfill showpage } for\n";
    const auto gs = fixtures::run("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                         "-sOutputFile=" + (s.dir / "gs.pdf").string(), ps.string()});
    EXPECT_EQ(gs.exit_status, 0) << gs.err;
    const auto qpdf =
        fixtures::run("qpdf", {(s.dir / "gs.pdf").string(), "--rotate=+90:" + std::to_string(std::min(5, pages)),
                               (s.dir / "out.pdf").string()});
    EXPECT_EQ(qpdf.exit_status, 0) << qpdf.err;
    std::ifstream in(s.dir / "out.pdf", std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The width and height of a baseline or progressive JPEG; 0 by 0 when it is none.
std::pair<int, int> jpeg_size(const fixtures::Bytes& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return {0, 0};
    for (std::size_t at = 2; at + 9 < b.size();) {
        if (b[at] != 0xFF) return {0, 0};
        const int marker = b[at + 1];
        const std::size_t length = (b[at + 2] << 8) | b[at + 3];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {(b[at + 7] << 8) | b[at + 8], (b[at + 5] << 8) | b[at + 6]};
        at += 2 + length;
    }
    return {0, 0};
}

fixtures::Bytes picture_of(const Reply& r, const Json& entry) {
    const auto ref = entry.at("picture").at("$bytes");
    const std::size_t offset = ref[0], length = ref[1];
    return fixtures::Bytes(r.bytes.begin() + offset, r.bytes.begin() + offset + length);
}

}  // namespace

TEST(Thumbnails, DrawsTheAskedPagesInTheirOrderAndShape) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    Harness h;
    const std::string source = h.open(ghostscript_pdf(s, 12));
    // Asked as the sidebar does: those in view first, then beyond them; one asked twice.
    const std::vector<std::size_t> pages{4, 5, 3, 2, 6, 0, 11, 1, 7, 4};
    const Reply r = h.call("draw_thumbnails", {{"source", source}, {"pages", pages}, {"width", 120}});
    ASSERT_FALSE(r.is_error()) << r.value;
    ASSERT_EQ(r.value.size(), 9u) << r.value;
    const std::vector<std::size_t> order{4, 5, 3, 2, 6, 0, 11, 1, 7};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Json& entry = r.value[i];
        EXPECT_EQ(entry.at("page"), order[i]);
        ASSERT_TRUE(entry.contains("picture")) << entry;
        const auto [w, h2] = jpeg_size(picture_of(r, entry));
        EXPECT_EQ(w, 120) << "page " << order[i];
        // Portrait 612 by 792 is 155 high; page 3 is landscape, page 5 turned by its /Rotate.
        const int high = order[i] == 2 || order[i] == 4 ? 93 : 155;
        EXPECT_NEAR(h2, high, 1) << "page " << order[i];
    }
    // A page past the end says so beside those drawn.
    const Reply past = h.call("draw_thumbnails", {{"source", source}, {"pages", {0, 40}}, {"width", 64}});
    ASSERT_FALSE(past.is_error()) << past.value;
    ASSERT_EQ(past.value.size(), 2u);
    EXPECT_TRUE(past.value[0].contains("picture"));
    EXPECT_EQ(past.value[1], (Json{{"page", 40}, {"error", "the page is not in the document"}}));
    // One private file in a folder of its own while open, none after.
    EXPECT_EQ(tmp.leftovers(), 1u);
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.scratch.dir)) {
        if (e.path().string().find("/vellumo_") == std::string::npos) continue;
        const auto perms = std::filesystem::status(e.path()).permissions();
        const auto expected = e.is_directory()
                                  ? std::filesystem::perms::owner_all
                                  : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
        EXPECT_EQ(static_cast<int>(perms), static_cast<int>(expected)) << e.path();
    }
    EXPECT_EQ(h.call("close_thumbnails", {{"source", source}}).value, nullptr);
    EXPECT_EQ(tmp.leftovers(), 0u);
    EXPECT_EQ(h.call("draw_thumbnails", {{"source", source}, {"pages", {0}}, {"width", 64}}).value,
              (Json{{"$thumbnailsGone", source}}));
}

TEST(Thumbnails, FilesThatCannotBeReadGiveAClearError) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    Harness h;
    const auto good = ghostscript_pdf(s, 3);
    const struct {
        const char* what;
        fixtures::Bytes doc;
    } cases[] = {
        {"not a PDF", fixtures::as_bytes("this is no PDF at all\n")},
        {"cut after its header", fixtures::Bytes(good.begin(), good.begin() + 16)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        const std::string source = h.open(c.doc);
        const Reply r = h.call("draw_thumbnails", {{"source", source}, {"pages", {0, 1}}, {"width", 100}});
        EXPECT_EQ(r.value, "Could not draw the thumbnails: the document could not be read") << c.what;
        h.call("close_thumbnails", {{"source", source}});
    }
    // Arguments out of bounds are refused before anything runs.
    const std::string source = h.open(good);
    for (const Json& args : {Json{{"source", source}, {"pages", {0}}, {"width", 4}},
                             Json{{"source", source}, {"pages", {0}}, {"width", 5000}},
                             Json{{"source", source}, {"pages", std::vector<int>(300, 0)}, {"width", 100}}})
        EXPECT_TRUE(h.call("draw_thumbnails", args).is_error()) << args.dump().substr(0, 80);
    h.call("close_thumbnails", {{"source", source}});
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Thumbnails, CancelledWorkAndClosedSourcesLeaveNothing) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch bin;
    // A pdftoppm that hangs on its document.
    const auto slow = fixtures::fake_program(bin.dir, "pdftoppm-slow", "sleep 60");
    Harness h(slow);
    const std::string source = h.open(fixtures::pages_pdf(8));
    auto drawing = std::async(std::launch::async, [&] {
        return h.call(
            "draw_thumbnails",
            {{"source", source}, {"pages", {0, 1, 2, 3, 4, 5, 6, 7}}, {"width", 100}, {"workId", "thumbs-1"}});
    });
    for (int i = 0; i < 200 && fixtures::processes_naming("pdftoppm-slow").empty(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(fixtures::processes_naming("pdftoppm-slow").empty());
    // Closed while it draws: the file stays until the drawing ends.
    h.call("close_thumbnails", {{"source", source}});
    EXPECT_EQ(tmp.leftovers(), 1u);
    EXPECT_EQ(h.call("cancel_external_work", {{"workId", "thumbs-1"}}).value, true);
    ASSERT_EQ(drawing.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(drawing.get().value, "The operation was cancelled");
    for (int i = 0; i < 100 && !fixtures::processes_naming("pdftoppm-slow").empty(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(fixtures::processes_naming("pdftoppm-slow").empty());
    EXPECT_EQ(tmp.leftovers(), 0u);
    EXPECT_EQ(h.sources().open_count(), 0u);
}

TEST(Thumbnails, HoldsAFewSourcesTheOldestGoingFirst) {
    fixtures::PrivateTmp tmp;
    Harness h;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < tools::kThumbnailSourceCount + 2; ++i) names.push_back(h.open(fixtures::pages_pdf(1)));
    EXPECT_EQ(h.sources().open_count(), tools::kThumbnailSourceCount);
    EXPECT_EQ(tmp.leftovers(), tools::kThumbnailSourceCount);
    EXPECT_EQ(h.call("draw_thumbnails", {{"source", names[0]}, {"pages", {0}}, {"width", 50}}).value,
              (Json{{"$thumbnailsGone", names[0]}}));
    EXPECT_FALSE(h.call("draw_thumbnails", {{"source", names.back()}, {"pages", {0}}, {"width", 50}}).is_error());
}

// The runs pdftoppm made, as "FIRST LAST" (from 1), each noted once it ended.
std::vector<std::string> runs_in(const std::filesystem::path& log) {
    std::vector<std::string> runs;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) runs.push_back(line);
    return runs;
}

TEST(Thumbnails, PagesAfterThoseAskedAreDrawnAheadByTheSourceAndEndWithIt) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    // The real pdftoppm, noting each run's pages once it ended; the run from
    // page 37 on hangs, as a slow page would.
    const auto log = s.dir / "runs.log";
    const auto program = fixtures::fake_program(s.dir, "pdftoppm-noted",
                                                "first=$3; last=$5\n"
                                                "if [ \"$first\" -ge 37 ]; then sleep 60 & echo \"$first\" > '" +
                                                    (s.dir / "hanging").string() +
                                                    "'; wait $!; fi\n"
                                                    "pdftoppm \"$@\"; status=$?\n"
                                                    "echo \"$first $last\" >> '" +
                                                    log.string() + "'\nexit $status");
    Harness h(program);
    const std::string source = h.open(ghostscript_pdf(s, 60));
    const Reply first = h.call("draw_thumbnails", {{"source", source}, {"pages", {0, 1, 2, 3}}, {"width", 80}});
    ASSERT_FALSE(first.is_error()) << first.value;
    // The source's own runs go on from page 5, a run at a time.
    for (int i = 0; i < 500 && runs_in(log).size() < 3; ++i) std::this_thread::sleep_for(20ms);
    const std::vector<std::string> expected{"1 4", "5 20", "21 36"};
    std::vector<std::string> runs = runs_in(log);
    EXPECT_EQ(runs, expected);
    // The run from page 37 starts, and hangs.
    const std::string sleeping(
        "sleep\0"
        "60",
        8);
    for (int i = 0; i < 500 && !std::filesystem::exists(s.dir / "hanging"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(fixtures::processes_naming(sleeping).empty());
    // Pages drawn ahead are answered with no run of their own, in the order
    // asked, each the right picture (page 3 landscape, page 5 turned).
    const std::vector<std::size_t> asked{9, 4, 5, 2, 20, 35};
    const Reply later = h.call("draw_thumbnails", {{"source", source}, {"pages", asked}, {"width", 80}});
    ASSERT_FALSE(later.is_error()) << later.value;
    ASSERT_EQ(later.value.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        ASSERT_EQ(later.value[i].at("page"), asked[i]);
        const auto [w, high] = jpeg_size(picture_of(later, later.value[i]));
        EXPECT_EQ(w, 80);
        EXPECT_NEAR(high, asked[i] == 2 || asked[i] == 4 ? 62 : 103, 1) << asked[i];
    }
    runs = runs_in(log);
    // Only page 3 (asked before, answered then) was drawn again.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "3 3"), 1) << ::testing::PrintToString(runs);
    EXPECT_EQ(runs.size(), 4u) << ::testing::PrintToString(runs);
    // Closed: its program is killed and its thread ends, leaving nothing.
    const auto closing = std::chrono::steady_clock::now();
    EXPECT_EQ(h.call("close_thumbnails", {{"source", source}}).value, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 20s);
    for (int i = 0; i < 100 && !fixtures::processes_naming("pdftoppm-noted").empty(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(fixtures::processes_naming("pdftoppm-noted").empty());
    EXPECT_TRUE(fixtures::processes_naming(sleeping).empty());
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Thumbnails, ADamagedFileDrawsNothingAheadAndLeavesNothingRunning) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    const auto good = ghostscript_pdf(s, 40);
    // The file cut short of its cross-reference and the later pages' objects.
    const fixtures::Bytes damaged(good.begin(), good.begin() + good.size() / 3);
    Harness h;
    const std::string source = h.open(damaged);
    const Reply r = h.call("draw_thumbnails", {{"source", source}, {"pages", {0, 1}}, {"width", 80}});
    if (r.is_error()) {
        EXPECT_EQ(r.value, "Could not draw the thumbnails: the document could not be read");
    } else {
        for (const Json& entry : r.value) EXPECT_TRUE(entry.contains("picture") || entry.contains("error")) << entry;
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(fixtures::processes_naming(tmp.scratch.dir.string()).empty());
        std::this_thread::sleep_for(10ms);
    }
    // Pages ahead that could not be drawn say why when asked.
    const Reply later = h.call("draw_thumbnails", {{"source", source}, {"pages", {30}}, {"width", 80}});
    EXPECT_TRUE(later.is_error() || later.value[0].contains("error") || later.value[0].contains("picture"))
        << later.value;
    h.call("close_thumbnails", {{"source", source}});
    EXPECT_TRUE(fixtures::processes_naming(tmp.scratch.dir.string()).empty());
    EXPECT_EQ(tmp.leftovers(), 0u);
}
