// The outline read a level at a time (open_outline, read_outline_children,
// close_outline): nested bookmarks, destinations of every kind, /Count signs,
// chains that loop and nodes that are damaged.
#include "pdf/outline.hpp"

#include "command_harness.hpp"
#include "pdf/commands.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::app;

namespace {

struct Harness : vellumo::testing::CommandHarness {
    Harness() {
        context.manage(std::make_shared<pdf::OutlineReaders>());
        pdf::register_pdf_commands(table);
    }
    // The reader's name and the first level.
    std::pair<std::string, Json> open(const fixtures::Bytes& doc) {
        const Reply r = call("open_outline", {{"data", Json(doc)}});
        EXPECT_FALSE(r.is_error()) << r.value;
        return {r.value["reader"].get<std::string>(), r.value["items"]};
    }
};

Json item(const char* node, const char* title, Json page, long long count, bool children) {
    return {{"node", node}, {"title", title}, {"page", page}, {"count", count}, {"children", children}};
}

// Two pages; the outline A (closed, two children), B (open, one child), C; C's
// /Next comes back to A; A2's /Next names an object that does not exist, and
// B1's /First is the outline's root (a loop across levels).
fixtures::Bytes outline_pdf() {
    return fixtures::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 12 0 R >> /Dests << /old [4 0 R /Fit] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        "<< /Type /Outlines /First 6 0 R /Last 8 0 R /Count 3 >>",
        "<< /Title (A) /Parent 5 0 R /Next 7 0 R /First 9 0 R /Last 10 0 R /Count -2 /Dest [3 0 R /Fit] >>",
        "<< /Title <FEFF00DF0020263A> /Parent 5 0 R /Prev 6 0 R /Next 8 0 R /First 11 0 R /Last 11 0 R /Count 1 "
        "/Dest (two) >>",
        "<< /Title (C) /Parent 5 0 R /Prev 7 0 R /A << /S /GoTo /D [4 0 R /XYZ 0 0 0] >> /Next 6 0 R >>",
        "<< /Title (A1) /Parent 6 0 R /Next 10 0 R /Dest [1 /Fit] >>",
        "<< /Title (A2) /Parent 6 0 R /Prev 9 0 R /Next 99 0 R /Dest [13 0 R /Fit] >>",
        "<< /Title (B1) /Parent 7 0 R /First 5 0 R /Dest /old >>",
        "<< /Names [(two) << /D [4 0 R /Fit] >>] >>",
        "<< /Foo 1 >>",
        "42",
    });
}

}  // namespace

TEST(Outline, ReadsOneLevelAtATime) {
    Harness h;
    auto [reader, top] = h.open(outline_pdf());
    // C's /Next back to A ends the chain: every node once.
    EXPECT_EQ(top, Json::array({item("6 0", "A", 0, -2, true), item("7 0", "\u00df \u263a", 1, 1, true),
                                item("8 0", "C", 1, 0, false)}));

    const Reply below =
        h.call("read_outline_children", {{"reader", reader}, {"nodes", {"6 0", "7 0", "8 0", nullptr}}});
    ASSERT_FALSE(below.is_error()) << below.value;
    ASSERT_EQ(below.value.size(), 4u);
    // A1 names its page by number; A2 names a dictionary that is no page, and
    // its /Next an object that does not exist (the chain ends there).
    EXPECT_EQ(below.value[0], Json::array({item("9 0", "A1", 1, 0, false), item("10 0", "A2", nullptr, 0, false)}));
    // B1's destination is a name of the catalog's /Dests; its /First is the
    // root, which the reader answers as it is (the window notices the loop).
    EXPECT_EQ(below.value[1], Json::array({item("11 0", "B1", 1, 0, true)}));
    EXPECT_EQ(below.value[2], Json::array());
    EXPECT_EQ(below.value[3], top);
}

TEST(Outline, DamagedNodesAndDocumentsWithoutOutline) {
    Harness h;
    auto [reader, top] = h.open(outline_pdf());
    const struct {
        Json nodes;
        const char* error;
    } cases[] = {
        {Json::array({"14 0"}), "Bookmark 14 0 is not in this document"},
        {Json::array({"99 0"}), "Bookmark 99 0 is not in this document"},
        {Json::array({"6"}),
         "invalid args `nodes` for command `read_outline_children`: invalid value: string \"6\", expected a bookmark "
         "such as \"12 0\""},
        {Json::array({"0 0"}),
         "invalid args `nodes` for command `read_outline_children`: invalid value: string \"0 0\", expected a "
         "bookmark such as \"12 0\""},
        {"6 0",
         "invalid args `nodes` for command `read_outline_children`: invalid type: string \"6 0\", expected a "
         "sequence"},
    };
    for (const auto& c : cases) {
        const Reply r = h.call("read_outline_children", {{"reader", reader}, {"nodes", c.nodes}});
        ASSERT_TRUE(r.is_error()) << c.nodes;
        EXPECT_EQ(r.value, c.error) << c.nodes;
    }

    // An outline whose /First is no dictionary, and a document without one.
    const auto broken = fixtures::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Type /Outlines /First 7 0 R /Count 1 >>",
    });
    EXPECT_EQ(h.open(broken).second, Json::array());
    EXPECT_EQ(h.open(fixtures::pages_pdf(1)).second, Json::array());

    const Reply bad = h.call("open_outline", {{"data", Json(fixtures::as_bytes("not a PDF"))}});
    ASSERT_TRUE(bad.is_error());
    EXPECT_EQ(bad.value.get<std::string>().rfind("Failed to load PDF: ", 0), 0u) << bad.value;
}

// A reader that was closed, or pushed out by newer ones, answers a value the
// window recognises, to open it again.
TEST(Outline, ReadersAreBoundedAndClosed) {
    Harness h;
    const auto doc = outline_pdf();
    const std::string first = h.open(doc).first;
    std::string last;
    for (std::size_t i = 0; i < pdf::kOutlineReaderCount; ++i) last = h.open(doc).first;
    EXPECT_EQ(h.context.state<pdf::OutlineReaders>().open_count(), pdf::kOutlineReaderCount);

    const Reply gone = h.call("read_outline_children", {{"reader", first}, {"nodes", {nullptr}}});
    ASSERT_TRUE(gone.is_error());
    EXPECT_EQ(gone.value, (Json{{"$outlineGone", first}}));

    EXPECT_FALSE(h.call("read_outline_children", {{"reader", last}, {"nodes", {nullptr}}}).is_error());
    EXPECT_TRUE(h.call("close_outline", {{"reader", last}}).value.is_null());
    EXPECT_TRUE(h.call("read_outline_children", {{"reader", last}, {"nodes", {nullptr}}}).is_error());
}

// A branch 100,000 levels deep: any of its nodes is read on its own.
TEST(Outline, DeepBranches) {
    constexpr int n = 100000;
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>", "<< /Type /Outlines /First 5 0 R /Last 5 0 R >>"};
    // 5 .. 5+n-1: a deep branch, each the only child of the one before.
    for (int i = 0; i < n; ++i)
        objects.push_back("<< /Title (d" + std::to_string(i) + ") /Dest [3 0 R /Fit] /Count -1" +
                          (i + 1 < n ? " /First " + std::to_string(6 + i) + " 0 R" : std::string()) + " >>");
    Harness h;
    auto [reader, top] = h.open(fixtures::raw_pdf(objects));
    ASSERT_EQ(top.size(), 1u);
    std::string node = top[0]["node"];
    for (int depth = 1; depth < n; depth += 33333) {
        // Any node is read on its own, wherever it lies.
        node = std::to_string(5 + depth) + " 0";
        const Reply r = h.call("read_outline_children", {{"reader", reader}, {"nodes", {node}}});
        ASSERT_FALSE(r.is_error()) << r.value;
        EXPECT_EQ(r.value[0][0]["title"], "d" + std::to_string(depth + 1));
    }
}
