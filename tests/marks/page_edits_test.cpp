// Page edits through edit_page_marks: the records' reader, the refusals, and
// what the rewritten content paints, judged by pdftoppm's pixels and by
// Ghostscript's text positions.
#include "marks/page_edits.hpp"
#include "support.hpp"

namespace {

using namespace marks_test;
using vellumo::marks::read_page_edits;

// The fields may come in any order, unknown ones are ignored, ctm may be null, and op_end may be
// as large as 64 bits allow. Whether an operation exists is not checked here but when the edits
// are applied to a page.
TEST(PageEditRecords, ReaderAcceptsAndRefuses) {
    const char* accepted[] = {
        R"({"op_end": 7, "kind": "delete"})",
        R"({"kind": "delete", "op_end": 7, "op_start": 3, "other": true})",
        R"({"kind": "movetext", "op_end": 2, "dx": 10, "dy": -4.5})",
        R"({"kind": "transform", "op_start": 1, "op_end": 4, "matrix": [1, 0, 0, 1, 5, 5]})",
        R"({"kind": "duplicate", "op_start": 1, "op_end": 4, "matrix": [1, 0, 0, 1, 5, 5], "ctm": null})",
        R"({"kind": "copytext", "op_end": 18446744073709551615, "dx": 0, "dy": 0})",
    };
    for (const char* a : accepted) EXPECT_NO_THROW(read_page_edits(Json::array({Json::parse(a)}))) << a;
    const auto e = read_page_edits(Json::parse(R"([{"kind":"movetext","op_end":2,"dx":10,"dy":-4.5}])"));
    EXPECT_EQ(e[0].dx, 10.0);
    EXPECT_EQ(e[0].dy, -4.5);

    struct Refused {
        const char* record;
        // A part of the message, not all of it. The cases show how strict the reader is: 3.0 is
        // not an integer although its value is whole, kinds are matched with their case, and a
        // null does not stand for a number.
        const char* text;
    } refused[] = {
        {R"({"kind": "transform", "op_start": 1, "op_end": 4, "matrix": [1, 0, 0, 1, 5]})", "an array of length 6"},
        {R"({"kind": "transform", "op_start": 1, "op_end": 4, "matrix": [1, 0, 0, 1, 5, 5, 5]})", "an array of length 6"},
        {R"({"kind": "delete", "op_end": 3.0})", "expected u64"},
        {R"({"kind": "delete", "op_end": -1})", "expected u64"},
        {R"({"kind": "Delete", "op_end": 1})", "unknown variant `Delete`, expected one of `delete`, `transform`"},
        {R"({"kind": "move", "op_end": 1})", "unknown variant `move`"},
        {R"({"op_end": 1})", "missing field `kind`"},
        {R"({"kind": "movetext", "op_end": 1, "dx": 1})", "missing field `dy`"},
        {R"({"kind": "movetext", "op_end": 1, "dx": null, "dy": 1})", "invalid type: null, expected f64"},
        {R"(["delete", 1])", "expected internally tagged enum PageEdit"},
    };
    for (const auto& r : refused) {
        try {
            read_page_edits(Json::array({Json::parse(r.record)}));
            ADD_FAILURE() << "accepted " << r.record;
        } catch (const std::invalid_argument& x) {
            EXPECT_NE(std::string(x.what()).find(r.text), std::string::npos) << r.record << ": " << x.what();
        }
    }

    // The same refusal through the command: the reader's text follows a prefix naming the argument
    // and the command. The record also lacks op_end, but the unknown kind is what gets reported.
    // rfind with position 0 tests how the string begins.
    Editor ed;
    const auto id = ed.open(one_page("0 0 1 1 re f"));
    auto reply = ed.call("edit_page_marks", {{"session", id}, {"pageIndex", 0}, {"edits", Json::parse(R"([{"kind":"move"}])")}});
    EXPECT_EQ(error_of(reply).rfind("invalid args `edits` for command `edit_page_marks`: unknown variant `move`", 0), 0u)
        << error_of(reply);
}

// 0 re, 1 f, 2 BT, 3 Tf, 4 Td, 5 Tj, 6 ET, 7 sh
const char* kMixed = "0 0 10 10 re f BT /F1 12 Tf 20 20 Td (x) Tj ET /Sh0 sh";

// The page has operations 0 to 7, so 8 is the first number out of range. For a duplicate, the
// operation at op_end decides whether the kind fits, here the Tj at 5. The shading can be listed
// as a mark, yet it cannot be deleted.
TEST(PageEdits, RefusalsLeaveTheDocumentUnchanged) {
    Editor ed;
    const Bytes doc = one_page(kMixed, courier(), {courier_font()});
    const auto id = ed.open(doc);
    struct Case {
        const char* edit;
        const char* text;
    } cases[] = {
        {R"({"kind":"delete","op_end":8})", "Edit refers to operation 8, but the page has 8."},
        {R"({"kind":"transform","op_start":1,"op_end":0,"matrix":[1,0,0,1,0,0]})", "Edit spans operations in the wrong order."},
        {R"({"kind":"duplicate","op_start":0,"op_end":5,"matrix":[1,0,0,1,0,0]})",
         "Only paths and images can be moved or repeated; operation 5 is `Tj`."},
        {R"({"kind":"movetext","op_end":1,"dx":1,"dy":1})", "Only text can be moved or repeated this way; operation 1 is `f`."},
        {R"({"kind":"delete","op_end":7})", "Operation `sh` is not something that paints."},
        {R"({"kind":"delete","op_end":0})", "Operation `re` is not something that paints."},
    };
    for (const auto& c : cases) {
        std::string error;
        // A valid edit first: nothing of the list may be applied.
        ed.edit(id, Json::array({Json::parse(R"({"kind":"delete","op_end":1})"), Json::parse(c.edit)}), &error);
        EXPECT_EQ(error, c.text);
    }
    const Bytes after = ed.edit(id, Json::array());
    EXPECT_TRUE(fixtures::qpdf_checks(after));
    // Had the first edit of a refused list been applied, the f would be gone from these counts.
    // Finding the original eight operators shows that a list takes effect as a whole or not at
    // all.
    EXPECT_EQ(ed.read(id)["stats"]["operator_counts"], Json::parse(
        R"([["BT",1],["ET",1],["Td",1],["Tf",1],["Tj",1],["f",1],["re",1],["sh",1]])"));
}

// The edit aims at the f at operation 1, well before the image. It is refused all the same, since
// the image's presence anywhere in the content is what counts. An empty list rewrites nothing and
// is accepted.
TEST(PageEdits, AnInlineImageRefusesEveryNonEmptyList) {
    Editor ed;
    const auto id = ed.open(one_page("0 0 10 10 re f q 10 0 0 10 50 50 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q"));
    std::string error;
    ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":1}])"), &error);
    EXPECT_EQ(error, "This page contains an inline image, which cannot be rewritten safely.");
    EXPECT_TRUE(fixtures::qpdf_checks(ed.edit(id, Json::array())));
}

// Two squares: red (operations 0-2), blue (3-5).
const char* kSquares = "1 0 0 rg 20 20 50 50 re f 0 0 1 rg 150 150 60 60 re f";

// The matrix acts in page space, after the CTM. Under a scale of 2 the square 10..35 is painted at
// 20..70, and a move by 100, 40 puts its corner at 120, 60. Scaling by 0.5 with an offset of 90
// takes 150 to 165 and 210 to 195, so the blue square shrinks about its centre, 180.
TEST(PageEdits, WhatTheEditedPagePaints) {
    struct Case {
        const char* name;
        const char* before_content;  // the page edited
        const char* edit;
        const char* expected_content;  // a page painting what the edit should give
    } cases[] = {
        {"transform by the identity", kSquares,
         R"({"kind":"transform","op_start":1,"op_end":2,"matrix":[1,0,0,1,0,0],"ctm":[1,0,0,1,0,0]})", kSquares},
        {"delete a path", kSquares, R"({"kind":"delete","op_end":5})", "1 0 0 rg 20 20 50 50 re f"},
        {"move under a scaled CTM", "2 0 0 2 0 0 cm 1 0 0 rg 10 10 25 25 re f",
         R"({"kind":"transform","op_start":2,"op_end":3,"matrix":[1,0,0,1,100,40],"ctm":[2,0,0,2,0,0]})",
         "1 0 0 rg 120 60 50 50 re f"},
        {"duplicate", kSquares, R"({"kind":"duplicate","op_start":1,"op_end":2,"matrix":[1,0,0,1,0,200]})",
         "1 0 0 rg 20 20 50 50 re f 20 220 50 50 re f 0 0 1 rg 150 150 60 60 re f"},
        {"scale about a point", kSquares,
         R"({"kind":"transform","op_start":4,"op_end":5,"matrix":[0.5,0,0,0.5,90,90]})",
         "1 0 0 rg 20 20 50 50 re f 0 0 1 rg 165 165 30 30 re f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const auto id = ed.open(one_page(c.before_content));
        const Bytes edited = ed.edit(id, Json::array({Json::parse(c.edit)}));
        // Stops the test before an empty result goes on to qpdf and the renderer, whose errors
        // would hide the real cause.
        ASSERT_FALSE(edited.empty());
        EXPECT_TRUE(fixtures::qpdf_checks(edited));
        // Both pages are drawn by the same renderer, so the comparison depends on what is painted
        // and not on how the operators are written.
        EXPECT_EQ(pixels(edited), pixels(one_page(c.expected_content)));
    }
}

// The numbers keep their spelling, as in 0.50 and 10.0. Deleting the S puts n in its place,
// because a path that was begun still has to be ended. The transform wraps its range in q, cm and
// Q, so the new matrix does not reach later operations.
TEST(PageEdits, UntouchedOperationsKeepTheirNumberText) {
    Editor ed;
    const auto id = ed.open(one_page("0.50 0.250 m 10.0 10 l S 1 0 0 1 0.5 0.5 cm 5 5 10 10 re f"));
    // Both edits use the numbers of the original content: re and f are still 4 and 5 for the
    // second edit, whatever the first one did.
    const Bytes edited = ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":2},
        {"kind":"transform","op_start":4,"op_end":5,"matrix":[1,0,0,1,0.1,0]}])"));
    const std::string q = qdf_text(edited);
    EXPECT_NE(q.find("0.50 0.250 m\n10.0 10 l\nn\n1 0 0 1 0.5 0.5 cm\nq\n1 0 0 1 0.1 0 cm\n5 5 10 10 re\nf\nQ"),
              std::string::npos)
        << q;
}

// Courier 12: every character is 7.2 units wide.
const char* kLine = "BT /F1 12 Tf 14 TL 20 200 Td (AAA) Tj (BBB) Tj (CCC) Tj (DDD) ' (EEE) Tj ET";
//                    0  1          2     3          4          5          6          7          8          9

struct Pos {
    const char* c;
    std::size_t nth;
    double x, y;  // txtwrite: y from the top of the 300-unit page
};

bool has_char(const std::vector<Char>& chars, const std::string& c, double x, double y) {
    for (const auto& ch : chars)
        if (ch.c == c && std::abs(ch.x - x) <= 1.0 && std::abs(ch.y - y) <= 1.0) return true;
    return false;
}

// Ghostscript's text output lists invisible text too: the counts include the
// runs that copying shows in render mode 3 (a deleted run's characters are
// gone from the content); what is visible is checked by the pixels below.
TEST(PageEdits, TextRunsMoveAndCopyWithoutShiftingTheirLine) {
    // Three characters of 7.2 put the second run at 20 + 21.6 = 41.6 and the third at 63.2. The
    // leading of 14 takes the second line from 200 down to 186, which is 114 from the top. A
    // positive dy moves text up the page and so makes the y reported here smaller: 30 up turns 100
    // into 70.
    struct Case {
        const char* name;
        const char* edits;
        std::vector<Pos> expected;
        // A plain copy gives nine: three original characters, three copied and three invisible.
        // This count catches leftovers that the position checks would miss, since those look just
        // for characters that should be there.
        std::size_t b_count;
    } cases[] = {
        {"nothing", "[]", {{"A", 0, 20, 100}, {"B", 0, 41.6, 100}, {"C", 0, 63.2, 100}, {"D", 0, 20, 114}, {"E", 0, 41.6, 114}}, 3},
        {"move up", R"([{"kind":"movetext","op_end":5,"dx":0,"dy":30}])",
         {{"B", 0, 41.6, 70}, {"C", 0, 63.2, 100}, {"D", 0, 20, 114}}, 3},
        {"move along", R"([{"kind":"movetext","op_end":5,"dx":10,"dy":-5}])",
         {{"B", 0, 51.6, 105}, {"C", 0, 63.2, 100}}, 3},
        {"delete", R"([{"kind":"delete","op_end":5}])", {{"A", 0, 20, 100}, {"C", 0, 63.2, 100}}, 0},
        {"copy", R"([{"kind":"copytext","op_end":5,"dx":5,"dy":-40}])",
         {{"B", 0, 41.6, 100}, {"B", 0, 46.6, 140}, {"C", 0, 63.2, 100}, {"D", 0, 20, 114}}, 9},
        {"copy and delete", R"([{"kind":"delete","op_end":5},{"kind":"copytext","op_end":5,"dx":0,"dy":50}])",
         {{"B", 0, 41.6, 50}, {"C", 0, 63.2, 100}}, 3},
        {"move a quote's run", R"([{"kind":"movetext","op_end":7,"dx":30,"dy":0}])",
         {{"D", 0, 50, 114}, {"E", 0, 41.6, 114}}, 3},
        {"copy the run after a quote", R"([{"kind":"copytext","op_end":8,"dx":0,"dy":-60}])",
         {{"E", 0, 41.6, 114}, {"E", 0, 41.6, 174}, {"C", 0, 63.2, 100}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const auto id = ed.open(one_page(kLine, courier(), {courier_font()}));
        const Bytes edited = ed.edit(id, Json::parse(c.edits));
        ASSERT_FALSE(edited.empty());
        EXPECT_TRUE(fixtures::qpdf_checks(edited));
        const auto chars = text_positions(edited);
        std::size_t bs = 0;
        for (const auto& ch : chars) bs += ch.c == "B";
        EXPECT_EQ(bs, c.b_count);
        for (const auto& p : c.expected) EXPECT_TRUE(has_char(chars, p.c, p.x, p.y)) << p.c << " at " << p.x << "," << p.y;
    }
}

// The runs after the deleted one are expected at the places they had before, so the gap stays
// open: CCC is still at 20 + 6 * 7.2 = 63.2. A delete and a copy of the same operation act
// together as a move, here 50 up. Pixels show what the text output cannot tell, whether a run is
// visible.
TEST(PageEdits, DeletedAndCopiedTextPaintsOnlyWhereItShould) {
    // The same glyphs placed by absolute positions.
    const std::string f = "BT /F1 12 Tf ";
    struct Case {
        const char* edits;
        std::string expected;
    } cases[] = {
        {R"([{"kind":"delete","op_end":5}])",
         f + "20 200 Td (AAA) Tj ET " + f + "63.2 200 Td (CCC) Tj ET " + f + "20 186 Td (DDD) Tj (EEE) Tj ET"},
        {R"([{"kind":"delete","op_end":5},{"kind":"copytext","op_end":5,"dx":0,"dy":50}])",
         f + "20 200 Td (AAA) Tj ET " + f + "41.6 250 Td (BBB) Tj ET " + f + "63.2 200 Td (CCC) Tj ET " + f +
             "20 186 Td (DDD) Tj (EEE) Tj ET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        Editor ed;
        const auto id = ed.open(one_page(kLine, courier(), {courier_font()}));
        const Bytes edited = ed.edit(id, Json::parse(c.edits));
        EXPECT_EQ(pixels(edited), pixels(one_page(c.expected, courier(), {courier_font()})));
    }
}

// The form paints the same two squares as the pages above. Operation 5 is counted in the form's
// stream; the page's own content has just the one Do, where 5 would be out of range.
TEST(PageEdits, AFormStreamIsRewrittenInPlace) {
    const std::vector<std::string> objs{
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300]", "1 0 0 rg 20 20 50 50 re f 0 0 1 rg 150 150 60 60 re f")};
    Editor ed;
    const Bytes doc = one_page("/Fm0 Do", "<< /XObject << /Fm0 5 0 R >> >>", objs);
    const auto id = ed.open(doc);
    const Json marks = ed.read(id);
    ASSERT_EQ(marks["objects"].size(), 2u);
    // The listing's stream_id is handed back unchanged to say which stream to edit. Without it the
    // numbers refer to the page's content.
    const Json stream = marks["objects"][1]["stream_id"];
    const Bytes edited = ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":5}])"), nullptr, stream);
    EXPECT_TRUE(fixtures::qpdf_checks(edited));
    EXPECT_EQ(pixels(edited), pixels(one_page("1 0 0 rg 20 20 50 50 re f")));
    // The page still holds its single Do: the edit went into the form and left the page's content
    // alone.
    EXPECT_EQ(ed.read(id)["stats"]["total_operations"], 1);

    std::string error;
    // Neither object can be used as a container. Just the start of the message is compared,
    // because more detail follows it.
    ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":1}])"), &error, Json::parse("[99,0]"));
    EXPECT_EQ(error.rfind("Could not find that element's container: ", 0), 0u) << error;
    ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":1}])"), &error, Json::parse("[3,0]"));
    EXPECT_EQ(error.rfind("Could not find that element's container: ", 0), 0u) << error;
}

}  // namespace

namespace {

// Numbering runs on across the streams: rg 0 and re 1 in the first, then f 2, rg 3, re 4 and f 5
// in the second. The first square is built in one stream and painted in the other, so its range
// crosses the boundary.
TEST(PageEdits, APageOfSeveralContentStreamsIsOneListOfOperations) {
    // The colour is set in the first stream, the square painted in the second.
    const Bytes doc = fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents [4 0 R 5 0 R] >>",
        fixtures::stream("", "1 0 0 rg 20 20 50 50 re"),
        fixtures::stream("", "f 0 0 1 rg 150 150 60 60 re f"),
    });
    Editor ed;
    const auto id = ed.open(doc);
    const Json marks = ed.read(id);
    ASSERT_EQ(marks["objects"].size(), 2u);
    EXPECT_EQ(marks["objects"][0]["op_start"], 1);
    EXPECT_EQ(marks["objects"][0]["op_end"], 2);
    EXPECT_EQ(marks["objects"][1]["op_end"], 5);
    const Bytes edited = ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":2}])"));
    EXPECT_TRUE(fixtures::qpdf_checks(edited));
    // The blue square has to come out unchanged, which shows that the content after the deleted f,
    // in the same stream, is still read as before.
    EXPECT_EQ(pixels(edited), pixels(one_page("0 0 1 rg 150 150 60 60 re f")));
}

}  // namespace
