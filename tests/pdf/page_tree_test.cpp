// Page trees that loop or share nodes: qpdf copies them as they are and pdf.js
// refuses them, while poppler shows their pages. The repair lays them out again.
#include "pdf/page_tree.hpp"

#include "command_harness.hpp"
#include "pdf/commands.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

using namespace vellumo;

namespace {

// Catalog, root node 2, then `nodes` (objects 3...), the pages' content last.
fixtures::Bytes tree_pdf(const std::vector<std::string>& nodes) {
    // An object's number is its position in this list plus one, so the order here must match the
    // references written in the nodes.
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R >>"};
    objs.insert(objs.end(), nodes.begin(), nodes.end());
    objs.push_back(fixtures::stream("", "0 0 1 rg 10 10 50 50 re f"));
    return fixtures::make_pdf(objs);
}

// Reference to the content stream of tree_pdf. The catalog is object 1 and the nodes take 2 to
// nodes + 1, so three nodes give "5 0 R". The count must equal the number of nodes passed to
// tree_pdf, or the pages point at the wrong object.
std::string content_ref(std::size_t nodes) {
    return std::to_string(nodes + 2) + " 0 R";
}

}  // namespace

TEST(PageTree, TangledTreesOpenAfterTheRepairWithTheirPages) {
    struct Case {
        const char* what;
        std::vector<std::string> nodes;  // objects 2.. (root first)
        std::vector<int> widths;         // the pages' widths after the repair
    };
    const std::string c3 = content_ref(3), c4 = content_ref(4);
    // A link back to an ancestor or to the node itself is dropped and the page beside it stays,
    // with the width it inherits. In the last case node 3 is listed twice but its page counts
    // once, giving 170 and 180, not 170, 170 and 180.
    const std::vector<Case> cases = {
        {"a node lists its parent before its page",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 4 0 R] /Count 1 /MediaBox [0 0 150 200] >>",
          "<< /Type /Page /Parent 3 0 R /Contents " + c3 + " >>"},
         {150}},
        {"a node lists itself",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 4 0 R] /Count 1 /MediaBox [0 0 160 200] >>",
          "<< /Type /Page /Parent 3 0 R /Contents " + c3 + " >>"},
         {160}},
        {"a node shared by two parents, pages after it kept in order",
         {"<< /Type /Pages /Kids [3 0 R 3 0 R 5 0 R] /Count 3 /MediaBox [0 0 170 200] >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 3 0 R /Contents " + c4 + " >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 180 200] /Contents " + c4 + " >>"},
         {170, 180}},
    };
    // The harness is built on the host, so the host is declared first and destroyed last.
    vellumo::app::NoWindowHost host;
    vellumo::testing::CommandHarness h(host);
    // The commands must be in the table before the first call by name.
    pdf::register_pdf_commands(h.table);
    for (const auto& c : cases) {
        const auto original = tree_pdf(c.nodes);
        const auto reply = h.call("repair_pdf", {{"data", app::Json(original)}});
        // An error reply carries its message in value, so the bytes are worth reading only after
        // this check.
        ASSERT_FALSE(reply.is_error()) << c.what << ": " << reply.value;
        const fixtures::Bytes repaired(reply.bytes.begin(), reply.bytes.end());
        EXPECT_TRUE(fixtures::qpdf_checks(repaired)) << c.what;
        EXPECT_EQ(fixtures::page_widths(repaired), c.widths) << c.what;
        // Poppler can draw the tangled original, which makes its picture the reference: the repair
        // may change the tree but not what is seen.
        EXPECT_EQ(fixtures::render(repaired), fixtures::render(original)) << c.what << ": poppler's picture";
    }
}

// The repair keeps every page the loader reads: pages deep in the tree, a page
// listed twice, a page or a node written in place; a tree deeper than the
// loader reads is refused rather than answered with fewer pages.
TEST(PageTree, TheRepairKeepsEveryPageTheLoaderReadsOrRefuses) {
    struct Case {
        const char* what;
        fixtures::Bytes original;
        std::vector<int> widths;
    };
    const std::string c = content_ref(2);
    // 1000 levels is the deepest tree accepted. A page listed twice stays two pages, unlike the
    // shared node in the test above. Pages written directly inside Kids have no object number of
    // their own, and must still come out in reading order: 150, 120, 130.
    const std::vector<Case> cases = {
        {"a page 300 levels down", fixtures::deep_page_tree_pdf(300), {200}},
        {"a page 1000 levels down", fixtures::deep_page_tree_pdf(1000), {200}},
        {"a page listed twice",
         tree_pdf({"<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 200] /Contents " + c + " >>"}),
         {150, 150}},
        {"a page and a node written in place",
         tree_pdf({"<< /Type /Pages /Kids [3 0 R << /Type /Page /MediaBox [0 0 120 200] >> << /Type /Pages /Kids "
                   "[<< /Type /Page /MediaBox [0 0 130 200] >>] /Count 1 >>] /Count 3 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 200] /Contents " + c + " >>"}),
         {150, 120, 130}},
    };
    vellumo::app::NoWindowHost host;
    vellumo::testing::CommandHarness h(host);
    pdf::register_pdf_commands(h.table);
    for (const auto& k : cases) {
        // Counting before the repair shows that the loader reads all these pages from the damaged
        // file, so a lower count afterwards would be the repair's loss.
        const auto info = h.call("get_pdf_info", {{"data", app::Json(k.original)}});
        ASSERT_FALSE(info.is_error()) << k.what << ": " << info.value;
        EXPECT_EQ(info.value["page_count"], k.widths.size()) << k.what;
        const auto reply = h.call("repair_pdf", {{"data", app::Json(k.original)}});
        ASSERT_FALSE(reply.is_error()) << k.what << ": " << reply.value;
        const fixtures::Bytes repaired(reply.bytes.begin(), reply.bytes.end());
        EXPECT_TRUE(fixtures::qpdf_checks(repaired)) << k.what;
        EXPECT_EQ(fixtures::page_widths(repaired), k.widths) << k.what;
        // The repaired bytes go through the loader once more, so its count is compared on both
        // sides of the repair.
        const auto again = h.call("get_pdf_info", {{"data", app::Json(repaired)}});
        EXPECT_EQ(again.value["page_count"], k.widths.size()) << k.what;
    }
    // One level past the limit gives an error that names the limit.
    const auto too_deep = h.call("repair_pdf", {{"data", app::Json(fixtures::deep_page_tree_pdf(1001))}});
    EXPECT_EQ(too_deep.value, "The document could not be repaired: the page tree is nested deeper than 1000 levels");
}

TEST(PageTree, ASoundTreeIsLeftAsItIs) {
    const auto doc_bytes = fixtures::pages_pdf(3);
    auto doc = pdf::Document::load(doc_bytes);
    // False reports that nothing was changed.
    EXPECT_FALSE(pdf::untangle_page_tree(doc));
    // The comparison is with a fresh load that is also saved, not with doc_bytes, because saving
    // may lay the file out differently from its source. Both sides pass through the same writer,
    // so a difference could come only from untangle_page_tree.
    EXPECT_EQ(doc.save(), pdf::Document::load(doc_bytes).save());
}
