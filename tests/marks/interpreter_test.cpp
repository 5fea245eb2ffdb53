// The page marks interpreter and the page listing: boxes, ranges, flags and
// statistics for hand-written content, forms, optional content and the limits,
// and operator counts of pages made by real producers against an independent
// tokenisation of qpdf's decoded streams.
#include "marks/page_objects.hpp"
#include "support.hpp"

#include <cctype>
#include <chrono>
#include <map>

namespace {

using namespace marks_test;
using vellumo::marks::read_page_marks_body;
using vellumo::marks::to_json;
using vellumo::pdf::Document;

// Takes a document the whole way: loaded from bytes, its page looked up, the marks read and the
// result turned into JSON. The tests therefore check field names and nulls as a reader of the JSON
// sees them, not just the C++ values behind them.
Json listing(const Bytes& doc, std::size_t page = 0) {
    auto d = Document::load(doc);
    auto pages = d.pages();
    return to_json(read_page_marks_body(d, pages.at(page)));
}

// The strings in objects become numbered objects from 5 upwards, so the default resources and the
// default font belong together. A test with resources of its own must keep their references in
// step with the list it passes.
Json listing_of(const std::string& content, const std::string& resources = courier(),
                const std::vector<std::string>& objects = {courier_font()}, const std::string& catalog = "") {
    return listing(one_page(content, resources, objects, catalog));
}

// Needs four numbers. A mark without a known box has nulls in bbox, which do not convert to double
// and would throw, so the shading test compares the JSON directly.
std::vector<double> box(const Json& mark) {
    return mark["bbox"].get<std::vector<double>>();
}

// A stroke adds half the line width: width 2 turns 0..10 into -1..11, and the default width of 1
// gives -0.5..10.5. The curve's box follows the curve, not its control points: at t = 0.5 its
// height is 0.375 + 0.375 = 0.75, while the control points reach 1. Points keep the matrix they
// were built under, so a cm between re and f leaves 10..15 as it is.
TEST(Interpreter, PathsTextAndTheirBoxes) {
    struct Case {
        const char* content;
        const char* kind;
        // Left, bottom, right, top in page space. Text runs from a quarter of the size below the
        // baseline to three quarters above it: 197..209 for size 12 at 200. With 200 Tz, two
        // glyphs of size 10 are 2 * 6 * 2 = 24 wide. With 2 Tc and a -500 adjustment the width is
        // 8 + 5 + 8 = 21, so the spacing after the last glyph counts too.
        std::vector<double> bbox;
        // Both ends are inclusive and count operations from 0. A path starts at its first
        // construction operator, so in "2 w 0 0 m 10 10 l S" it spans 1 to 3. A text run or an
        // inline image is a single operation, with the same start and end.
        int op_start, op_end;
        // The clip belongs to the graphics state: W n sets it for what is painted afterwards, and
        // a Q back to the state before the clip clears it. The path that ends in n leaves no mark
        // of its own.
        bool filled, clipped;
    } cases[] = {
        {"2 w 0 0 m 10 10 l S", "path", {-1, -1, 11, 11}, 1, 3, false, false},
        {"0 0 m 10 10 l S", "path", {-0.5, -0.5, 10.5, 10.5}, 0, 2, false, false},
        {"10 10 50 20 re f", "path", {10, 10, 60, 30}, 0, 1, true, false},
        {"q 1 0 0 1 50 50 cm 0 0 10 10 re f Q", "path", {50, 50, 60, 60}, 2, 3, true, false},
        {"0 0 m 0 1 1 1 1 0 c f", "path", {0, 0, 1, 0.75}, 0, 2, true, false},
        {"0 0 100 100 re W n 10 10 5 5 re f", "path", {10, 10, 15, 15}, 3, 4, true, true},
        {"q 0 0 100 100 re W n Q 10 10 5 5 re f", "path", {10, 10, 15, 15}, 5, 6, true, false},
        {"10 10 5 5 re 2 0 0 2 0 0 cm f", "path", {10, 10, 15, 15}, 0, 2, true, false},
        // Courier's widths: 0.6 of the size a glyph.
        {"BT /F1 12 Tf 100 200 Td (Hello) Tj ET", "text", {100, 197, 136, 209}, 3, 3, false, false},
        {"BT /F1 10 Tf 200 Tz 5 Ts 0 0 Td (ab) Tj ET", "text", {0, 2.5, 24, 12.5}, 5, 5, false, false},
        {"BT /F1 10 Tf 2 Tc 0 0 Td [(a) -500 (b)] TJ ET", "text", {0, -2.5, 21, 7.5}, 4, 4, false, false},
        {"100 0 0 50 10 20 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI", "image", {10, 20, 110, 70}, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const Json l = listing_of(c.content);
        // Asserted, not just expected, because the first mark is read next. A failure here ends
        // the remaining cases too.
        ASSERT_EQ(l["objects"].size(), 1u) << l.dump();
        const Json& m = l["objects"][0];
        EXPECT_EQ(m["kind"], c.kind);
        const auto b = box(m);
        // Widths are sums of values such as 7.2 that binary floating point cannot hold exactly,
        // hence the tolerance.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.bbox[i], 1e-9) << i;
        EXPECT_EQ(m["op_start"], c.op_start);
        EXPECT_EQ(m["op_end"], c.op_end);
        EXPECT_EQ(m["filled"], c.filled);
        EXPECT_EQ(m["clipped"], c.clipped);
        // Null in both fields marks content of the page itself. A mark painted by a form has the
        // form's name and its object number here.
        EXPECT_TRUE(m["in_form"].is_null());
        EXPECT_TRUE(m["stream_id"].is_null());
    }
}

TEST(Interpreter, AVerticalRunHasAColumnsBoxAndTheNextRunStartsBelowIt) {
    // Identity-V with the default vertical widths: 1000 down a glyph.
    const Json l = listing_of("BT /FV 10 Tf 50 50 Td <00010002> Tj <0003> Tj ET", "<< /Font << /FV 5 0 R >> >>",
                              {"<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V /DescendantFonts "
                               "[<< /Type /Font /Subtype /CIDFontType0 /BaseFont /V >>] >>"});
    ASSERT_EQ(l["objects"].size(), 2u);
    // The codes are two bytes long, so the first string holds two glyphs. Each goes 10 units down
    // at size 10, from 50 to 30, and the next run continues from 30 to 20. Across, the box is as
    // wide as the font size and centred on x = 50.
    EXPECT_EQ(box(l["objects"][0]), (std::vector<double>{45, 30, 55, 50}));
    EXPECT_EQ(box(l["objects"][1]), (std::vector<double>{45, 20, 55, 30}));
}

TEST(Interpreter, OnlyTheLastRunOfALineCarriesItsTextMatrix) {
    const Json l = listing_of("BT /F1 12 Tf 12 TL 10 100 Td (x) Tj (y) Tj T* (z) Tj (w) ' (v) Tj ET");
    std::vector<bool> carries;
    for (const auto& m : l["objects"]) carries.push_back(!m["text_matrix"].is_null());
    // The runs are x, y, z, w, v. x is followed by y on its line, and T* ends that line after y.
    // The ' operator goes to the next line before it shows w, which makes z the last run of its
    // line, while w is followed by v.
    EXPECT_EQ(carries, (std::vector<bool>{false, true, true, false, true}));
    // Each run starts where the one before it on its line ended (Courier's 7.2 a glyph at 12).
    EXPECT_EQ(l["objects"][1]["text_matrix"], Json::parse("[1.0,0.0,0.0,1.0,17.2,100.0]"));
    EXPECT_EQ(box(l["objects"][0])[2], box(l["objects"][1])[0]);
}

TEST(Interpreter, InvisiblePaintingIsCountedNotListed) {
    // ca is the alpha for filling and CA the one for stroking, so G0 hides fills and images and G1
    // hides strokes. B under G1 still shows its fill and stays a listed mark.
    const std::string res = "<< /Font << /F1 5 0 R >> /ExtGState << /G0 << /ca 0 >> /G1 << /CA 0 >> >> >>";
    struct Case {
        const char* content;
        std::size_t marks;
        // The first counter takes paths and images, the second text runs. Render modes 3 and 7
        // paint no glyphs, 1 and 4 do. A mode 3 run without a font is counted but not listed. An f
        // without a path and an empty string add to neither counter, and an EMC or Q with nothing
        // to close is passed over.
        int invisible, invisible_text;
    } cases[] = {
        // Invisible text is counted, and listed (marked invisible).
        {"BT /F1 12 Tf 3 Tr (x) Tj ET", 1, 0, 1},
        {"BT /F1 12 Tf 7 Tr (x) Tj ET", 1, 0, 1},
        {"BT 3 Tr (x) Tj ET", 0, 0, 1},
        {"BT /F1 12 Tf 1 Tr (x) Tj 4 Tr (y) Tj ET", 2, 0, 0},
        {"/G0 gs 0 0 10 10 re f", 0, 1, 0},
        {"/G1 gs 0 0 10 10 re S", 0, 1, 0},
        {"/G1 gs 0 0 10 10 re B", 1, 0, 0},
        {"/G0 gs BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI", 0, 1, 0},
        {"f", 0, 0, 0},
        {"BT (x) Tj ET", 0, 0, 0},
        {"BT /F1 12 Tf () Tj ET", 0, 0, 0},
        {"BT /F1 12 Tf ET BT (x) Tj ET", 0, 0, 0},
        {"EMC Q 0 0 1 1 re f", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const Json l = listing_of(c.content, res);
        EXPECT_EQ(l["objects"].size(), c.marks);
        EXPECT_EQ(l["stats"]["invisible_marks"], c.invisible);
        EXPECT_EQ(l["stats"]["invisible_text_runs"], c.invisible_text);
        // One value can stand for the whole list because no case mixes visible and invisible
        // marks. Where nothing is listed, as for the mode 3 run without a font, the loop has
        // nothing to check.
        for (const auto& m : l["objects"]) EXPECT_EQ(m["invisible"], c.invisible_text == 1);
    }
}

TEST(Interpreter, StatisticsAndTheirOrderings) {
    Json l = listing_of("q 1 0 0 1 50 50 cm 0 0 10 10 re f Q");
    // s refers into l and is valid only until l is given the next listing; later checks have to go
    // through l again.
    const Json& s = l["stats"];
    EXPECT_EQ(s["total_operations"], 5);
    EXPECT_EQ(s["painted_objects"], 1);
    EXPECT_EQ(s["paths"], 1);
    EXPECT_EQ(s["max_q_depth"], 1);
    // Operators with equal counts come in byte order, capitals before small letters, which puts Q
    // ahead of cm.
    EXPECT_EQ(s["operator_counts"], Json::parse(R"([["Q",1],["cm",1],["f",1],["q",1],["re",1]])"));
    // The matrix recorded is the one in force when the path was painted; the Q that follows does
    // not alter it.
    EXPECT_EQ(l["objects"][0]["ctm"], Json::parse("[1.0,0.0,0.0,1.0,50.0,50.0]"));

    // The depth reported is the deepest nesting, 3, not the number of q operators, 4. Unknown
    // operators are listed once each and sorted by name, so abcd precedes zz although zz was read
    // first. The sh has no operand and still counts as a shading, with an unknown box.
    l = listing_of("q q q Q Q Q q Q 1 2 zz 3 abcd zz sh");
    EXPECT_EQ(l["stats"]["max_q_depth"], 3);
    EXPECT_EQ(l["stats"]["unhandled_operators"], Json::parse(R"(["abcd","zz"])"));
    EXPECT_EQ(l["stats"]["shadings"], 1);
    EXPECT_EQ(l["objects"][0]["kind"], "shading");
    EXPECT_EQ(l["objects"][0]["bbox"], Json::parse("[null,null,null,null]"));

    // Operator names are the file's bytes; the answer is UTF-8 all the same.
    l = listing_of("1 2 \xff\xfe");
    EXPECT_EQ(l["stats"]["unhandled_operators"], Json::parse(R"(["\ufffd\ufffd"])"));
    // dump throws on a string that is not valid UTF-8, so a raw operator name let through would
    // cost the whole answer and not just one field.
    EXPECT_NO_THROW(l.dump());

    // Empty content gives empty arrays and zeros, not nulls or absent fields, so a reader of the
    // listing needs no special case for a blank page.
    l = listing_of("");
    EXPECT_EQ(l["objects"], Json::array());
    EXPECT_EQ(l["stats"]["total_operations"], 0);
    EXPECT_EQ(l["stats"]["operator_counts"], Json::array());
    EXPECT_EQ(l["stats"]["too_many_marks"], false);
}

TEST(Interpreter, LongOutlinesAreThinned) {
    std::string content = "0 0 m";
    // The m and these lines make 2501 points. A step of 2 would leave 1251, still above 1000; a
    // step of 3 leaves 834, from 0 to 2499. The final point is kept as well, so the outline still
    // ends where the path does.
    for (int i = 1; i <= 2500; ++i) content += " " + std::to_string(i) + " 0 l";
    Json l = listing_of(content + " S");
    const Json& poly = l["objects"][0]["outline"][0];
    ASSERT_EQ(poly.size(), 835u);  // 0, 3, ... 2499 and 2500
    EXPECT_EQ(poly[1][0], 3.0);
    EXPECT_EQ(poly[833][0], 2499.0);
    EXPECT_EQ(poly[834][0], 2500.0);

    // One point from the m and 999 from the loop make exactly 1000, the size at which an outline
    // is still kept whole.
    content = "0 0 m";
    for (int i = 1; i < 1000; ++i) content += " " + std::to_string(i) + " 0 l";
    EXPECT_EQ(listing_of(content + " S")["objects"][0]["outline"][0].size(), 1000u);
}

TEST(Interpreter, PastTheMarkLimitObjectsAreLeftOutAndStillCounted) {
    // The two counts stand on either side of the limit. One mark past it the list is emptied, not
    // cut off at 15000, and too_many_marks tells that empty list from one with nothing to show.
    for (int n : {15000, 15001}) {
        std::string content;
        for (int i = 0; i < n; ++i) content += "0 0 1 1 re f\n";
        const Json l = listing_of(content);
        EXPECT_EQ(l["stats"]["painted_objects"], n);
        EXPECT_EQ(l["stats"]["too_many_marks"], n > 15000);
        EXPECT_EQ(l["objects"].size(), n > 15000 ? 0u : 15000u);
    }
}

// Objects 5.. of the form tests.
std::vector<std::string> form_objects() {
    // The order is part of the data: the first string becomes object 5, and the references inside
    // the forms and in kFormResources rely on these numbers. Insert new objects at the end.
    return {
        // 5: Fm0, placed by its Matrix, without resources of its own
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [2 0 0 2 10 10]", "0 0 1 1 re f"),
        // 6: Fm1 paints Fm0 through resources of its own
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << /Fm0 5 0 R >> >>",
                         "0 0 3 3 re f /Fm0 Do"),
        // 7: a form that paints itself
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << /Self 7 0 R >> >>",
                         "0 0 5 5 re f /Self Do"),
        // 8: a picture
        fixtures::stream(
            "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"),
        // 9: a PostScript XObject, neither form nor picture
        fixtures::stream("/Type /XObject /Subtype /PS", "")};
}
// Direct holds an empty dictionary written in place, not a reference to a stream, so a Do on it
// finds neither a form nor a picture.
const char* kFormResources =
    "<< /XObject << /Fm0 5 0 R /Fm1 6 0 R /Self 7 0 R /Im0 8 0 R /Ps 9 0 R /Direct << >> >> >>";

TEST(Interpreter, FormsArePlacedLabelledAndCounted) {
    // The form's Matrix is applied before the page's: its unit square becomes 10..12 in both
    // directions, and the cm moves the second painting 100 to the right, to 110..112.
    Json l = listing_of("/Fm0 Do 1 0 0 1 100 0 cm /Fm0 Do", kFormResources, form_objects());
    ASSERT_EQ(l["objects"].size(), 2u);
    for (const auto& m : l["objects"]) {
        EXPECT_EQ(m["in_form"], "Fm0");
        EXPECT_EQ(m["stream_id"], Json::parse("[5,0]"));
        EXPECT_EQ(m["shared"], true);
        // The range counts within the form's own stream, where re is 0 and f is 1. It means
        // nothing without stream_id, which says which stream is counted.
        EXPECT_EQ(m["op_start"], 0);
        EXPECT_EQ(m["op_end"], 1);
    }
    EXPECT_EQ(box(l["objects"][0]), (std::vector<double>{10, 10, 12, 12}));
    EXPECT_EQ(box(l["objects"][1]), (std::vector<double>{110, 10, 112, 12}));
    EXPECT_EQ(l["objects"][0]["ctm"], Json::parse("[2.0,0.0,0.0,2.0,10.0,10.0]"));
    EXPECT_EQ(l["stats"]["form_invocations"], 2);
    EXPECT_EQ(l["stats"]["distinct_forms"], 1);
    EXPECT_EQ(l["stats"]["reused_forms"], Json::parse(R"(["Fm0"])"));
    EXPECT_EQ(l["stats"]["objects_in_forms"], 2);
    // Do, cm and Do: these are the page's own operations. The re and f run inside the form are not
    // added.
    EXPECT_EQ(l["stats"]["total_operations"], 3);

    // Fm0 painted by the page and by Fm1: shared in both places; Fm1 is not.
    l = listing_of("/Fm0 Do /Fm1 Do", kFormResources, form_objects());
    ASSERT_EQ(l["objects"].size(), 3u);
    // Marks come in painting order: Fm0 from the page, the square of Fm1, then Fm0 from within
    // Fm1. in_form names the innermost form, so the third mark says Fm0 although it was reached
    // through Fm1.
    EXPECT_EQ(l["objects"][1]["in_form"], "Fm1");
    EXPECT_EQ(l["objects"][1]["shared"], false);
    EXPECT_EQ(l["objects"][2]["in_form"], "Fm0");
    EXPECT_EQ(l["objects"][2]["shared"], true);

    // Pictures, other XObjects and names that resolve to nothing.
    l = listing_of("100 0 0 50 10 20 cm /Im0 Do /Ps Do /Nope Do /Direct Do", kFormResources, form_objects());
    // Just the picture leaves a mark. The PostScript XObject, the unknown name and the dictionary
    // written in place are passed over without an error, and none of the four Do operators counts
    // as a form invocation.
    ASSERT_EQ(l["objects"].size(), 1u);
    EXPECT_EQ(l["objects"][0]["kind"], "image");
    EXPECT_EQ(l["objects"][0]["xobject"], "Im0");
    EXPECT_EQ(box(l["objects"][0]), (std::vector<double>{10, 20, 110, 70}));
    EXPECT_EQ(l["stats"]["images"], 1);
    EXPECT_EQ(l["stats"]["form_invocations"], 0);
}

TEST(Interpreter, AFormThatPaintsItselfIsWalkedOnce) {
    const Json l = listing_of("/Self Do", kFormResources, form_objects());
    EXPECT_EQ(l["objects"].size(), 1u);
    // The page's Do is walked and paints the square. The Do inside the form is counted but not
    // followed, because that form is already being walked. Two invocations of one stream are also
    // enough to make it reused and shared.
    EXPECT_EQ(l["stats"]["form_invocations"], 2);
    EXPECT_EQ(l["stats"]["reused_forms"], Json::parse(R"(["Self"])"));
    EXPECT_EQ(l["objects"][0]["shared"], true);
}

TEST(Interpreter, FormsAreWalkedEightLevelsDeep) {
    // F1 paints F2 paints ... F10, each also painting a square.
    std::vector<std::string> objs;
    // F1 is object 5, so form i is object i + 4 and the one it paints is i + 5. F10 refers to
    // object 15, which the list does not contain, but the walk stops before it gets there.
    for (int i = 1; i <= 10; ++i) {
        const std::string next = "/F" + std::to_string(i + 1);
        objs.push_back(fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << " +
                                            next + " " + std::to_string(i + 5) + " 0 R >> >>",
                                        "0 0 1 1 re f " + next + " Do"));
    }
    const Json l = listing_of("/F1 Do", "<< /XObject << /F1 5 0 R >> >>", objs);
    EXPECT_EQ(l["objects"].size(), 8u);
    // F1 to F8 are walked and paint a square each. The Do in F8 is the ninth invocation and makes
    // F9 the ninth distinct form, but F9 is not walked, so its own square and Do are not seen.
    EXPECT_EQ(l["stats"]["form_invocations"], 9);
    EXPECT_EQ(l["stats"]["distinct_forms"], 9);
}

TEST(Interpreter, FormsPaintingEachOtherManyTimesOverStayBounded) {
    // Each of eight forms paints the next 300 times: 300^8 paintings if all
    // were walked.
    std::vector<std::string> objs;
    for (int i = 1; i <= 8; ++i) {
        std::string content = "0 0 1 1 re f";
        const std::string next = "/F" + std::to_string(i + 1);
        // Neither the depth limit nor the check for a form inside itself ends this walk in time:
        // the chain is eight forms long and none of them contains itself. The bound on operations
        // has to do it.
        for (int k = 0; k < 300; ++k) content += " " + next + " Do";
        objs.push_back(fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << " +
                                            next + " " + std::to_string(i + 5) + " 0 R >> >>",
                                        content));
    }
    auto d = Document::load(one_page("/F1 Do", "<< /XObject << /F1 5 0 R >> >>", objs));
    try {
        read_page_marks_body(d, d.pages().at(0));
        // A normal return has to be reported as a failure here, or the test would pass without
        // having checked the refusal.
        ADD_FAILURE() << "not refused";
    } catch (const vellumo::app::CommandError& e) {
        // Refused once a million operations were interpreted.
        EXPECT_EQ(std::string(e.what()), vellumo::marks::too_large_text(vellumo::pdf::LimitError::Bound::Operations));
    }
}

TEST(Interpreter, HiddenOptionalContentIsCountedNotListed) {
    // P1 is object 10 with one square, P2 is object 11 with two. The square in the nested BDC lies
    // within P2 and is hidden along with it, so turning 11 off leaves one mark of three.
    const std::string content =
        "/OC /P1 BDC 0 0 1 1 re f EMC /OC /P2 BDC 0 0 1 1 re f /OC 11 0 R BDC 2 2 1 1 re f EMC EMC";
    const std::string res = "<< /Properties << /P1 10 0 R /P2 11 0 R >> >>";
    auto objs = [](const std::string& config) {
        // Five fillers take the numbers 5 to 9, so that the groups land on 10 and 11, where the
        // resources and the catalog expect them.
        std::vector<std::string> o(5, "<< >>");     // 5..9
        o.push_back("<< /Type /OCG /Name (a) >>");  // 10
        o.push_back("<< /Type /OCG /Name (b) >>");  // 11
        o.push_back("[11 0 R]");                    // 12
        o.push_back(config);                        // 13
        return o;
    };
    struct Case {
        const char* config;
        // With BaseState OFF, the ON list brings 10 back, and naming 10 under OFF as well does not
        // hide it again. Without a BaseState groups start out on, so ON [11 0 R] changes nothing
        // and all three squares show.
        std::size_t marks;
    } cases[] = {
        {"<< /BaseState /OFF /ON [10 0 R] /OFF [10 0 R] >>", 1},
        {"<< /OFF [11 0 R] >>", 1},
        {"<< /OFF 12 0 R >>", 1},  // an array given by reference counts
        {"<< /ON [11 0 R] >>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        const Json l =
            listing(one_page(content, res, objs(c.config), "/OCProperties << /OCGs [10 0 R 11 0 R] /D 13 0 R >>"));
        EXPECT_EQ(l["objects"].size(), c.marks);
        EXPECT_EQ(l["stats"]["invisible_marks"], 3 - c.marks);
        // Holds for the last configuration too, where nothing is hidden: the flag tells that the
        // document has such content, not that some of it was left out.
        EXPECT_EQ(l["stats"]["has_optional_content"], true);
    }
}

// Operator counts of the page's own content by a tokeniser of our own over
// qpdf's decoded streams.
std::map<std::string, std::uint64_t> tokenise(const std::string& s) {
    // Strings, names, numbers and brackets are stepped over, and what remains is counted as an
    // operator. Strings have to be skipped whole because their text can look like operators: (a f)
    // holds no f.
    std::map<std::string, std::uint64_t> counts;
    auto delim = [](char c) { return std::strchr("()<>[]{}/%", c) != nullptr; };
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
        } else if (c == '(') {
            // The loop starts on the opening bracket, which brings depth to 1, and stops on the
            // bracket that brings it back to 0. A backslash skips the character after it, so \)
            // does not close the string.
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '(')
                    ++depth;
                else if (s[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
        } else if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
            i = s.find('>', i) + 1;
        } else if (c == '<' || c == '>') {
            // Only the two-character brackets of a dictionary are skipped. Its contents go through
            // the loop like other tokens, where names, numbers and strings drop out.
            i += 2;
        } else if (c == '[' || c == ']' || c == '{' || c == '}') {
            ++i;
        } else {
            const std::size_t start = i;
            // The slash is itself a delimiter, so it must be passed first or the token would end
            // before it began.
            if (c == '/') ++i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && !delim(s[i])) ++i;
            const std::string t = s.substr(start, i - start);
            if (t[0] == '/' || t == "true" || t == "false" || t == "null" ||
                std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.')
                continue;
            ++counts[t];
            // ID is taken out of the counts again and EI is jumped over below, so an inline image
            // counts as one BI.
            if (t == "ID") {  // inline image data up to EI
                counts.erase(t);
                std::size_t e = i;
                // The letters EI can occur in the image data. They end it only with white space
                // before them and white space or the end of the content after them.
                while ((e = s.find("EI", e)) != std::string::npos &&
                       !(std::isspace(static_cast<unsigned char>(s[e - 1])) &&
                         (e + 2 == s.size() || std::isspace(static_cast<unsigned char>(s[e + 2])))))
                    ++e;
                i = e == std::string::npos ? s.size() : e + 2;
            }
        }
    }
    return counts;
}

// The content objects of the first page, read from qpdf --json.
std::vector<int> content_objects(const Bytes& doc) {
    const auto j = fixtures::qpdf_json(doc);
    std::vector<int> out;
    // An entry is a reference such as "4 0 R"; stoi reads the leading number and stops at the
    // space, giving 4.
    for (const auto& c : j["pages"][0]["contents"]) out.push_back(std::stoi(c.get<std::string>()));
    return out;
}

void expect_counts_match(const Bytes& doc) {
    std::map<std::string, std::uint64_t> expected;
    // A page may have several content streams, so their counts are added up before the comparison.
    for (int n : content_objects(doc))
        for (const auto& [op, count] : tokenise(qpdf_stream(doc, n))) expected[op] += count;
    const Json l = listing(doc);
    // The expected counts come from the page's own streams alone, so the comparison is limited to
    // pages that invoke no forms. A failed assertion leaves this helper, not the test that called
    // it.
    ASSERT_EQ(l["stats"]["form_invocations"], 0) << "a page without forms";
    std::map<std::string, std::uint64_t> counted;
    std::uint64_t total = 0;
    for (const auto& pair : l["stats"]["operator_counts"]) {
        counted[pair[0]] = pair[1];
        total += pair[1].get<std::uint64_t>();
    }
    // Whole maps are compared, so an operator that one side has and the other lacks fails as
    // surely as a wrong count.
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(l["stats"]["total_operations"], total);
    EXPECT_GT(l["objects"].size(), 0u);
}

TEST(InterpreterOnRealPages, GhostscriptPage) {
    fixtures::Scratch s;
    s.write("p.ps", fixtures::as_bytes(
                        "%!PS\n/Helvetica findfont 14 scalefont setfont 72 700 moveto (Ghostscript page) show\n"
                        "0.5 setgray 72 600 moveto 300 650 400 500 200 450 curveto closepath fill\n"
                        "1 0 0 setrgbcolor 3 setlinewidth 72 400 moveto 500 400 lineto stroke\n"
                        "gsave 100 100 translate 50 50 scale 4 4 8 [4 0 0 4 0 0] {<00ff00ff00ff00ff>} image grestore\n"
                        "showpage\n"));
    const auto r = fixtures::run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                        "-sOutputFile=" + (s.dir / "p.pdf").string(), (s.dir / "p.ps").string()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    expect_counts_match(s.read("p.pdf"));
}

TEST(InterpreterOnRealPages, CairoPage) {
    // pdftocairo writes the page anew through cairo.
    fixtures::Scratch s;
    s.write("in.pdf", one_page("BT /F1 24 Tf 40 200 Td (cairo text) Tj ET 1 0 0 rg 20 20 100 50 re f 0 0 1 RG 4 w "
                               "10 10 m 200 280 l S",
                               courier(), {courier_font()}));
    const auto r = fixtures::run("pdftocairo", {"-pdf", (s.dir / "in.pdf").string(), (s.dir / "out.pdf").string()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    expect_counts_match(s.read("out.pdf"));
}

TEST(InterpreterOnRealPages, LibreOfficePage) {
    fixtures::Scratch s;
    s.write("doc.txt", fixtures::as_bytes("LibreOffice page\nSome text on a line.\n\tand an indented one\n"));
    // The profile lies in the scratch directory, so the run neither uses nor changes the user's
    // own LibreOffice settings.
    const auto r =
        fixtures::run("soffice", {"-env:UserInstallation=file://" + (s.dir / "profile").string(), "--headless",
                                  "--convert-to", "pdf", "--outdir", s.dir.string(), (s.dir / "doc.txt").string()});
    // The output file is checked as well as the exit status, and the test is skipped if either is
    // wrong, unlike the two tests above, which fail when their program does.
    if (r.exit_status != 0 || !std::filesystem::exists(s.dir / "doc.pdf")) GTEST_SKIP() << "LibreOffice: " << r.err;
    expect_counts_match(s.read("doc.pdf"));
}

}  // namespace

#include "marks/annotations.hpp"

namespace {

TEST(Annotations, OnlyFileAttachmentsAreDropped) {
    const auto doc = marks_test::one_page(
        "", "<< >>",
        {
            "[<< /Subtype /FileAttachment >> << /Subtype /Link >> << >> 42 7 0 R 99 0 R << /Subtype (FileAttachment) "
            ">> "
            "<< /Subtype /FileAttachments >>]",                                            // 5: the list
            "<< /Type /Annot /Subtype /FileAttachment >>",                                 // 6
            "<< /Type /Annot /Subtype /FileAttachment /Length 0 >>\nstream\n\nendstream",  // 7: a stream
        });
    auto d = vellumo::pdf::Document::load(doc);
    const auto list = d.object({5, 0}).items();
    std::vector<bool> kept;
    for (const auto& e : list) kept.push_back(vellumo::marks::keeps_non_file_attachment(e));
    // True means kept. Dropped are the first entry and 7 0 R, a stream whose dictionary has the
    // subtype. A number, an empty dictionary, a reference to a missing object, a string instead of
    // a name and the longer name FileAttachments are all kept.
    EXPECT_EQ(kept, (std::vector<bool>{false, true, true, true, false, true, true, true}));
    EXPECT_FALSE(vellumo::marks::keeps_non_file_attachment(d.object({6, 0})));
}

}  // namespace
