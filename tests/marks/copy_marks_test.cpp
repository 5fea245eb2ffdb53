// Copying marks to another page: where the copies land (pixels and
// Ghostscript's text positions), the resources and box they take, the
// destination's own resources kept, balancing by position, and the refusals.
#include "marks/copy_marks.hpp"
#include "support.hpp"

namespace {

using namespace marks_test;
using vellumo::marks::balance_text_and_state;
using vellumo::pdf::Operation;

// Page 1 (object 3) inherits Courier as F1 and the MediaBox from the Pages
// node; page 2 (object 5) has resources of its own: Times as F2.
Bytes two_pages(const std::string& first, const std::string& second = "BT /F2 20 Tf 150 30 Td (Own) Tj ET") {
    // The place in this list is the object number, so the references (3 and 5 for the pages, 7 and
    // 8 for the fonts) hold only while the order stays. A new object goes at the end.
    return fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 300] /Resources << /Font << /F1 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        fixtures::stream("", first),
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F2 8 0 R >> >> >>",
        fixtures::stream("", second),
        courier_font(),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
    });
}

// Page 2 rendered: the expected drawing, with both fonts at hand.
Bytes reference(const std::string& content) {
    // The extra objects are numbered from 5, which is why F1 and F2 point at 5 and 6. With both
    // fonts in one page, a single content string can draw the page's own text and the copied run.
    return pixels(one_page(content, "<< /Font << /F1 5 0 R /F2 6 0 R >> >>",
                           {courier_font(), "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"}));
}

Bytes page_two(const Bytes& doc) {
    // qpdf takes "." as the input file again, so this writes a document of page 2 alone, which can
    // then be compared with the one-page reference.
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    fixtures::run("qpdf", {(s.dir / "d.pdf").string(), "--pages", ".", "2", "--", (s.dir / "p2.pdf").string()});
    return s.read("p2.pdf");
}

// The marks are JSON text holding pairs of first and last operation, both included; the offset is
// the six numbers of a matrix. Page indexes count from 0, so the defaults copy from page 1 to page
// 2, with a null streamId.
vellumo::app::Reply copy(Editor& ed, const std::string& id, const char* marks, const Json& offset = {1, 0, 0, 1, 0, 0},
                         std::uint64_t from = 0, std::uint64_t to = 1, const Json& stream = nullptr) {
    return ed.call("copy_marks_to_page", {{"session", id}, {"sourcePageIndex", from}, {"streamId", stream},
                                          {"marks", Json::parse(marks)}, {"destinationPageIndex", to},
                                          {"offset", offset}});
}

// 0 BT, 1 Tf, 2 Td, 3 Tj AAA, 4 Tj BBB, 5 Tj CCC, 6 ET, 7 rg, 8 re, 9 f
const char* kSource = "BT /F1 12 Tf 20 200 Td (AAA) Tj (BBB) Tj (CCC) Tj ET 1 0 0 rg 20 20 50 50 re f";

TEST(CopyMarks, CopiesLandWhereTheyStoodUnderTheOffset) {
    // The same text as the default second content of two_pages; each expected drawing starts with
    // it, so the two must change together.
    const std::string own = "BT /F2 20 Tf 150 30 Td (Own) Tj ET";
    struct Case {
        const char* name;
        const char* marks;
        Json offset;
        std::string expected;
    } cases[] = {
        {"a run in the middle of its line", "[[4,4]]", {1, 0, 0, 1, 0, 0},
         own + " BT /F1 12 Tf 41.6 200 Td (BBB) Tj ET"},
        {"a run, moved", "[[4,4]]", {1, 0, 0, 1, 10, -50}, own + " BT /F1 12 Tf 51.6 150 Td (BBB) Tj ET"},
        {"a path, moved", "[[8,9]]", {1, 0, 0, 1, 100, 0}, own + " 1 0 0 rg 120 20 50 50 re f"},
        {"two marks far apart: what lies between paints nothing", "[[3,3],[8,9]]", {1, 0, 0, 1, 0, 0},
         own + " BT /F1 12 Tf 20 200 Td (AAA) Tj ET 1 0 0 rg 20 20 50 50 re f"},
    };
    // Courier advances 0.6 of the font size, so BBB starts at 20 + 3 * 0.6 * 12 = 41.6 once AAA is
    // passed. An offset of 10, -50 takes it to 51.6, 150.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const Bytes doc = two_pages(kSource);
        const auto id = ed.open(doc);
        // Listed before the copy, to be compared with a listing from the same session afterwards.
        const Json before = ed.read(id, 0);
        auto r = copy(ed, id, c.marks, c.offset);
        ASSERT_FALSE(r.is_error()) << r.value.dump();
        EXPECT_TRUE(fixtures::qpdf_checks(r.bytes));
        EXPECT_EQ(pixels(page_two(r.bytes)), reference(c.expected));
        // The source is not touched.
        EXPECT_EQ(ed.read(id, 0), before);
    }
}

TEST(CopyMarks, TextPositionsOfACopiedRun) {
    Editor ed;
    const auto id = ed.open(two_pages(kSource));
    // The run goes from a baseline of 200 down to 100. The y expected below is 300 - 100 = 200,
    // since these positions are measured from the top of the page.
    auto r = copy(ed, id, "[[4,4]]", {1, 0, 0, 1, 0, -100});
    ASSERT_FALSE(r.is_error()) << r.value.dump();
    // Pages count from 1 here, unlike the indexes given to copy.
    const auto chars = text_positions(r.bytes, 2);
    const Char* b = find_char(chars, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->x, 41.6, 1.0);
    EXPECT_NEAR(b->y, 200, 1.0);
    EXPECT_NE(find_char(chars, "O"), nullptr);  // the page's own text stays
}

TEST(CopyMarks, TheFormTakesTheSourcesResourcesAndBox) {
    Editor ed;
    const auto id = ed.open(two_pages(kSource));
    auto r = copy(ed, id, "[[8,9]]");
    ASSERT_FALSE(r.is_error());
    // Copied in the same session, so this result holds both copies: the path as vellumoCopy0 and
    // the text run as vellumoCopy1.
    r = copy(ed, id, "[[4,4]]");
    ASSERT_FALSE(r.is_error());
    const auto j = fixtures::qpdf_json(r.bytes);
    // The second element of "qpdf" maps keys such as "obj:5 0 R" to objects, hence the prefix put
    // before each reference.
    const auto objects = j["qpdf"][1];
    const auto& page = objects["obj:" + j["pages"][1]["object"].get<std::string>()]["value"];
    const auto& xobjects = page["/Resources"]["/XObject"];
    ASSERT_TRUE(xobjects.contains("/vellumoCopy0"));
    ASSERT_TRUE(xobjects.contains("/vellumoCopy1"));
    EXPECT_TRUE(page["/Resources"]["/Font"].contains("/F2"));
    const auto& form = objects["obj:" + xobjects["/vellumoCopy1"].get<std::string>()]["stream"]["dict"];
    // Neither the box nor F1 is written on the source page itself; both come from the Pages node,
    // so the form must be given the inherited values.
    EXPECT_EQ(form["/BBox"], nlohmann::json::parse("[0,0,300,300]"));
    EXPECT_TRUE(form["/Resources"]["/Font"].contains("/F1"));
}

TEST(CopyMarks, Refusals) {
    // Each q is one operation, so 65 of them take indexes 0 to 64 and the path after them is 65
    // and 66.
    std::string deep;
    for (int i = 0; i < 65; ++i) deep += "q ";
    struct Case {
        const char* source;
        const char* marks;
        std::uint64_t to;
        const char* text;
    } cases[] = {
        {kSource, "[]", 1, "Nothing was selected to copy."},
        {kSource, "[[8,9]]", 0, "That is the page the selection is already on."},
        {kSource, "[[9,8]]", 1, "A selected element spans operations 9 to 8, which is backwards."},
        {kSource, "[[8,10]]", 1, "The selection refers to operation 10, but the page has 10."},
        {"0 0 1 1 re f BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI", "[[0,1]]", 1,
         "This page contains an inline image, which cannot be rewritten safely."},
    };
    // The image case selects only the square before the image, and is refused all the same. In the
    // case before it, operation 10 is one past the last, as kSource has operations 0 to 9.
    for (const auto& c : cases) {
        Editor ed;
        const auto id = ed.open(two_pages(c.source));
        EXPECT_EQ(error_of(copy(ed, id, c.marks, {1, 0, 0, 1, 0, 0}, 0, c.to)), c.text);
    }
    Editor ed;
    auto id = ed.open(two_pages(deep + "0 0 1 1 re f"));
    EXPECT_EQ(error_of(copy(ed, id, "[[65,66]]")), "That element is nested 65 levels deep, which is too far to copy from.");
    std::string very_deep;
    // The message must give the whole depth, not the point where the limit was passed.
    for (int i = 0; i < 200000; ++i) very_deep += "q ";
    id = ed.open(two_pages(very_deep + "0 0 1 1 re f"));
    EXPECT_EQ(error_of(copy(ed, id, "[[200000,200001]]")),
              "That element is nested 200000 levels deep, which is too far to copy from.");
    // One "q " fewer leaves 64 levels, the deepest that is accepted, and moves the path to
    // operations 64 and 65.
    id = ed.open(two_pages(deep.substr(2) + "0 0 1 1 re f"));
    auto r = copy(ed, id, "[[64,65]]");
    EXPECT_FALSE(r.is_error()) << r.value.dump();
    EXPECT_TRUE(fixtures::qpdf_checks(r.bytes));
}

TEST(CopyMarks, ADestinationThatRestoresTooOftenIsClosedOff) {
    Editor ed;
    // The content has two Q with nothing to restore and ends inside a q with a doubling matrix. If
    // that matrix reached the copy, the red square would be drawn at 40 40 with sides of 100
    // instead of at 20 20 with sides of 50.
    const auto id = ed.open(two_pages(kSource, "Q 0 0 1 rg 200 200 20 20 re f Q q 2 0 0 2 0 0 cm"));
    auto r = copy(ed, id, "[[8,9]]");
    ASSERT_FALSE(r.is_error());
    EXPECT_EQ(pixels(page_two(r.bytes)), reference("0 0 1 rg 200 200 20 20 re f 1 0 0 rg 20 20 50 50 re f"));
}

// Joins the operators with single spaces and leaves out operands, so a result can be compared with
// a plain string.
std::string ops_text(const std::vector<Operation>& ops) {
    std::string s;
    for (const auto& o : ops) s += (s.empty() ? "" : " ") + o.op;
    return s;
}

TEST(CopyMarks, BalancingGoesByPosition) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ET BT Tj", "BT Tj ET"},
        {"q BT Tj ET BT", "q BT Tj ET BT ET Q"},
        {"BT BT ET", "BT ET BT ET"},
        {"Q q q Q", "Q q q Q Q"},
    };
    // Counting alone would pass "ET BT Tj" and "Q q q Q" as balanced. By position, the leading ET
    // closes nothing and is dropped, while a leading Q is kept and the q still open gets its own Q
    // at the end. A BT inside a BT first closes the earlier one, and what is open at the end is
    // closed innermost first: ET, then Q.
    for (const auto& c : cases) {
        std::vector<Operation> ops;
        std::istringstream words(c.in);
        for (std::string w; words >> w;) ops.push_back({w, {}});
        balance_text_and_state(ops);
        EXPECT_EQ(ops_text(ops), c.out) << c.in;
    }
}

}  // namespace
