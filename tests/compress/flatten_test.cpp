// Burning annotations into pages: which annotations are drawn, taken off or
// kept, the placement of each appearance, the page's new resources and content.
#include "compress/flatten.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

using namespace vellumo::compress;
using namespace compress_test;

namespace {

// An appearance stream with the BBox (and Matrix) given, marked `mark`.
std::string appearance(const std::string& bbox, const std::string& extra = "", const std::string& mark = "ap") {
    // Flattening does not need /Mark; the tests read it back to tell which object ended up where.
    return fixtures::stream("/Type /XObject /Subtype /Form /Mark /" + mark + " /BBox " + bbox + " " + extra,
                            "0 1 0 rg 0 0 100 100 re f");
}

std::string text_of(const Object& stream) {
    // The placeholder makes a stream that cannot be decoded show up as a failed comparison instead
    // of reading an empty result.
    const auto data = stream.decoded_data();
    return data ? std::string(data->begin(), data->end()) : std::string("(no data)");
}

// The text of the page's last content stream (the drawing stream).
std::string drawing_of(const Object& page) {
    const Object contents = page.get("Contents");
    // Guards the index below, which would otherwise be taken from a size of zero.
    if (contents.size() == 0) return "(no contents array)";
    return text_of(contents.at(contents.size() - 1));
}

}  // namespace

TEST(FormatPdfNumber, Table) {
    // Numbers are rounded to four decimals and lose trailing zeros and a bare point: 2.66666
    // becomes 2.6667 and 612.00004 becomes 612. A small negative that rounds to zero must lose its
    // sign as well, so -0.00001 gives 0 and not -0.
    const std::pair<double, const char*> cases[] = {
        {1, "1"},         {0.5, "0.5"}, {612.00004, "612"}, {-0.00001, "0"}, {2.66666, "2.6667"},
        {-3.25, "-3.25"}, {100, "100"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(format_pdf_number(v), text) << v;
}

TEST(RectOf, AcceptsFourNumbersOnly) {
    // The extra objects are numbered from 4, so 4 0 R is [9 8 7 6] and 5 0 R is 3.5. A reference
    // is followed both for the whole array and for a single number in it.
    auto doc =
        load(one_page("/A1 [1 2 3 4] /A2 [1 2 3] /A3 [1 2 (x) 4] /A4 4 0 R /A5 [5 0 R 0 1 1]", {"[9 8 7 6]", "3.5"}));
    const Object p = page(doc, 0);
    EXPECT_EQ(rect_of(p.get("A1")), (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(rect_of(p.get("A2")));
    EXPECT_FALSE(rect_of(p.get("A3")));
    EXPECT_EQ(rect_of(p.get("A4")), (std::array<double, 4>{9, 8, 7, 6}));
    EXPECT_EQ(rect_of(p.get("A5")), (std::array<double, 4>{3.5, 0, 1, 1}));
}

// Each row: an annotation's Rect and its appearance's BBox and Matrix, and the
// placement line drawn for it.
TEST(FlattenAnnotations, PlacementOfTheAppearance) {
    // The BBox goes through the Matrix, and the upright box around the result is scaled and moved
    // onto the Rect. In the third row the Matrix sends (x, y) to (-y, x), so the box spans -50 to
    // 0 across and 0 to 100 up; it already has the Rect's size and only moves right by 50. In the
    // last row the scales are 300/100 = 3 and 100/50 = 2, and the shifts are 0 - 3*10 = -30 and 0
    // - 2*10 = -20. The Matrix is not written into the line, because Do applies it.
    const struct {
        const char* rect;
        const char* bbox;
        const char* matrix;
        const char* line;
    } cases[] = {
        {"[10 20 110 70]", "[0 0 100 50]", "", "q 1 0 0 1 10 20 cm /vellFlat1 Do Q\n"},
        {"[110 70 10 20]", "[0 0 100 50]", "", "q 1 0 0 1 10 20 cm /vellFlat1 Do Q\n"},  // corners swapped
        {"[0 0 50 100]", "[0 0 100 50]", "/Matrix [0 1 -1 0 0 0]", "q 1 0 0 1 50 0 cm /vellFlat1 Do Q\n"},
        {"[0 0 300 100]", "[10 10 110 60]", "", "q 3 0 0 2 -30 -20 cm /vellFlat1 Do Q\n"},
    };
    for (const auto& c : cases) {
        auto doc = load(one_page("/Annots [4 0 R]", {std::string("<< /Type /Annot /Subtype /Square /Rect ") + c.rect +
                                                         " /AP << /N 5 0 R >> >>",
                                                     appearance(c.bbox, c.matrix)}));
        const auto counts = flatten_annotations(doc, true);
        EXPECT_EQ(counts.flattened, 1u) << c.rect;
        const Object p = page(doc, 0);
        EXPECT_EQ(drawing_of(p), std::string("Q\n") + c.line) << c.rect << " " << c.matrix;
        // Once no annotation is left the key goes too, rather than staying as an empty array.
        EXPECT_FALSE(p.has("Annots"));
    }
}

TEST(FlattenAnnotations, WhatIsDrawnTakenOffOrKept) {
    auto doc =
        load(one_page("/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]",
                      {
                          "<< /Subtype /Text /Mark /text /Rect [0 0 10 10] /AP << /N 13 0 R >> /Popup 5 0 R >>",
                          "<< /Subtype /Popup /Mark /popup /Rect [0 0 10 10] /Parent 4 0 R >>",
                          "<< /Subtype /Link /Mark /link /Rect [0 0 10 10] >>",
                          "<< /Subtype /Widget /Mark /widget /Rect [0 0 10 10] /AP << /N 13 0 R >> >>",
                          "<< /Subtype /Square /Rect [0 0 10 10] /F 2 /AP << /N 13 0 R >> >>",  // hidden
                          "<< /Subtype /Square /Rect [0 0 10 10] /F 32.7 >>",                   // not to be viewed
                          "<< /Subtype /Square /Rect [0 0 10 10] >>",                           // no appearance
                          "<< /Subtype /Square /AP << /N 13 0 R >> >>",                    // no Rect: counted nowhere
                          "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 14 0 R >> >>",  // zero-width box: nowhere
                          appearance("[0 0 10 10]"),
                          appearance("[5 0 5 10]", "", "flat"),
                      }));
    // True takes annotations of other kinds but leaves links and widgets on the page. The nine
    // entries come out as one drawn, three removed, one without an appearance and two kept; the
    // remaining two, without a Rect or with a zero-width box, leave the list without being
    // counted.
    const auto counts = flatten_annotations(doc, true);
    EXPECT_EQ(counts.flattened, 1u);
    // F is a set of bits, where 2 means hidden and 32 means not to be viewed; 32.7 still counts as
    // the latter. The flags are looked at before the appearance: the hidden square has one and is
    // not drawn, and the other has none yet is counted here.
    EXPECT_EQ(counts.removed, 3u);  // the pop-up, the hidden and the not-viewed one
    EXPECT_EQ(counts.no_appearance, 1u);
    const auto kept = page_annotations(page(doc, 0));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].get("Mark").is_name("link"));
    EXPECT_TRUE(kept[1].get("Mark").is_name("widget"));
    // Kept entries remain references to the same objects and are not copied into the array.
    EXPECT_TRUE(kept[0].is_reference());
}

TEST(FlattenAnnotations, FormsModeTakesWidgetsOnlyAndChoosesTheStateShown) {
    auto doc = load(one_page(
        "/Annots [4 0 R 5 0 R 6 0 R 7 0 R]",
        {
            "<< /Subtype /Widget /FT /Btn /Rect [0 0 10 10] /AS /Off /AP << /N << /Yes 8 0 R /Off 9 0 R >> >> >>",
            "<< /Subtype /Widget /FT /Btn /Rect [0 0 10 10] /AP << /N << /Yes 8 0 R /Off 9 0 R >> >> >>",
            "<< /Subtype /Widget /F 2 /Rect [0 0 10 10] >>",
            "<< /Subtype /Square /Mark /square /Rect [0 0 10 10] /AP << /N 8 0 R >> >>",
            appearance("[0 0 10 10]", "", "yes"),
            appearance("[0 0 10 10]", "", "off"),
        }));
    // False takes widgets only, so the square stays although it has an appearance. When N is a
    // dictionary of states, AS names the one to draw: the first check box says Off and gets object
    // 9, not 8. The second has no AS, so no state is chosen for it.
    const auto counts = flatten_annotations(doc, false);
    EXPECT_EQ(counts.flattened, 1u);
    EXPECT_EQ(counts.removed, 1u);        // the hidden widget, even without an appearance
    EXPECT_EQ(counts.no_appearance, 1u);  // the check box without AS
    const Object p = page(doc, 0);
    EXPECT_TRUE(p.get("Resources").get("XObject").get("vellFlat1").get("Mark").is_name("off"));
    const auto kept = page_annotations(p);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].get("Mark").is_name("square"));
}

TEST(FlattenAnnotations, NamesResourcesAndContents) {
    // The page tree holds the resources (vellFlat1 already taken); the page's
    // Contents is one stream; two annotations share one appearance.
    auto doc = load(
        {"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /vellFlat1 6 0 R >> /Mark /shared >> >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R /Annots [4 0 R 5 0 R] >>",
         "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>",
         "<< /Subtype /Circle /Rect [20 20 30 30] /AP << /N 6 0 R >> >>", appearance("[0 0 10 10]"),
         fixtures::stream("/Mark /content", "0 0 1 rg 1 1 5 5 re f")});
    // New names start at the first free number. vellFlat1 is taken in the inherited resources, so
    // the two annotations get vellFlat2 and vellFlat3.
    EXPECT_EQ(flatten_annotations(doc, true).flattened, 2u);
    const Object p = page(doc, 0);
    const Object xobjects = p.get("Resources").get("XObject");
    // Resources on a page replace the inherited ones as a whole, so the page's own copy must carry
    // the old entries along, or its content would lose vellFlat1.
    EXPECT_TRUE(xobjects.has("vellFlat1"));
    // Each annotation has its own name, but equal ids show that the shared appearance is stored
    // once.
    EXPECT_EQ(xobjects.get("vellFlat2").id(), xobjects.get("vellFlat3").id());
    EXPECT_EQ(drawing_of(p), "Q\nq 1 0 0 1 0 0 cm /vellFlat2 Do Q\nq 1 0 0 1 20 20 cm /vellFlat3 Do Q\n");
    const Object contents = p.get("Contents");
    ASSERT_EQ(contents.size(), 3u);
    // This q saves the graphics state before the page's content, and the Q that opens the drawing
    // stream restores it. Without the pair, a colour or transform left by the content would carry
    // over into the placed appearances.
    EXPECT_EQ(text_of(contents.at(0)), "q\n");
    EXPECT_TRUE(contents.at(1).get("Mark").is_name("content"));
    // The parent's resources are untouched.
    const Object parent_xobjects = p.get("Parent").get("Resources").get("XObject");
    // Other pages could inherit the parent's dictionary, so the new names must not appear in it.
    EXPECT_EQ(parent_xobjects.keys(), std::vector<std::string>{"vellFlat1"});
}

TEST(FlattenAnnotations, PagesWithoutCandidates) {
    // An empty list stays as it was; a list whose entries all stay is rewritten
    // as a direct array; a page without Contents gets the two new streams only.
    auto doc = load({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 6 0 R >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 7 0 R >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>", "[]", "[9 0 R]",
                     "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                     "<< /Subtype /Link /Rect [0 0 10 10] >>", appearance("[0 0 10 10]")});
    // Object 6 is the empty list of the first page, object 7 the second page's list holding only
    // the link, and object 8 the square on the third.
    flatten_annotations(doc, true);
    const auto pages = pages_of(doc);
    EXPECT_TRUE(pages[0].get("Annots").is_reference());
    EXPECT_FALSE(pages[1].get("Annots").is_reference());
    // The link is still in the list; only the array holding it has moved into the page.
    EXPECT_EQ(pages[1].get("Annots").size(), 1u);
    // With no content to wrap, the array holds just the opening q stream and the drawing stream.
    EXPECT_EQ(pages[2].get("Contents").size(), 2u);
    EXPECT_FALSE(pages[2].has("Annots"));
}
