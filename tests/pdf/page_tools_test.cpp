/*
 * Runs the page operations on small PDFs built in memory: counting, deleting, rotating,
 * extracting, merging, and turned_document, which gives back nothing when it declines the job.
 * Most tests build bytes with the fixtures, call the operation, pass the result to qpdf_checks and
 * load it again to read page widths or the Rotate entry; failures are compared by the text
 * error_of returns. Page numbers handed to the operations count from 1, while Document::pages() is
 * indexed from 0. pages_pdf gives page n the width 100 + n, so a list of widths shows which pages
 * are left and in what order.
 */
#include "pdf/page_tools.hpp"
#include "pdf/sanitiser.hpp"

#include "pdf/document.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace vellumo::pdf;
using fixtures::error_of;
using fixtures::starts_with;

namespace {

// Reads only the entry written on the page itself, not one inherited from the tree. -9999 stands
// for an absent or non-integer value and, being no multiple of 90, cannot be mistaken for a
// rotation a test expects.
long long rotate_of(const Bytes& doc, std::size_t page) {
    const auto d = Document::load(doc);
    return d.pages().at(page - 1).get("Rotate").integer_value().value_or(-9999);
}

}  // namespace

TEST(PdfInfo, CountsPagesAndReadsNoInformation) {
    // Object 5 holds a title and an author and the trailer points to it, yet both are expected as
    // null below: the count comes from the pages and the Info dictionary is left unread.
    const Bytes doc = fixtures::make_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>", "<< /Title (A title) /Author (Someone) >>"},
        "/Info 5 0 R");
    EXPECT_EQ(to_json(get_pdf_info(doc)).dump(), R"({"page_count":2,"title":null,"author":null})");
    // Only the start of the message is fixed here; the reason after the colon may vary.
    EXPECT_TRUE(starts_with(error_of([] { get_pdf_info(fixtures::as_bytes("no pdf")); }), "Failed to load PDF: "));
}

TEST(DeletePage, RemovesOnePageOrNone) {
    const Bytes five = fixtures::pages_pdf(5);
    const Bytes out = delete_page(five, 2);
    EXPECT_TRUE(fixtures::qpdf_checks(out));
    EXPECT_EQ(fixtures::page_widths(out), (std::vector<int>{101, 103, 104, 105}));
    // Numbers outside 1 to 5 delete nothing and raise no error. 0 would wrap round if one were
    // taken from it unsigned, and the last value does not fit in 32 bits.
    for (std::uint64_t n : {0ull, 6ull, 1000000000000ull})
        EXPECT_EQ(fixtures::page_widths(delete_page(five, n)), (std::vector<int>{101, 102, 103, 104, 105})) << n;
    // Deleting the only page is an error, unlike a number that names no page.
    EXPECT_EQ(error_of([] { delete_page(fixtures::pages_pdf(1), 1); }), "The document would have no pages left");
}

TEST(RotatePage, AddsToTheRotationAViewerSees) {
    // The sum is taken modulo 360 and keeps its sign: 270 + 180 = 450 gives 90, 720 gives 0, and 0
    // - 90 stays -90 rather than becoming 270.
    const struct {
        const char* page_extra;
        const char* parent_extra;
        std::int64_t degrees;
        long long expected;
    } cases[] = {
        {"/Rotate 270", "", 180, 90},        {"", "", -90, -90}, {"", "", 720, 0},
        {"", "/Rotate 90", 90, 180},          // inherited from the page tree
        {"/Rotate 0", "/Rotate 90", 90, 90},  // the page's own value wins
        {"/Rotate 90.0", "", 90, 180},        // a whole-number real is that number
        {"/Rotate 45", "", 90, 90},           // no multiple of 90: viewers read 0
        {"/Rotate /Ninety", "", 90, 90},
    };
    for (const auto& c : cases) {
        const Bytes doc = fixtures::make_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>",
             std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 ") + c.parent_extra + " >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] ") + c.page_extra + " >>"});
        const Bytes out = rotate_page(doc, 1, c.degrees);
        // As rotate_of sees only the page's own entry, the inherited row (90 + 90 = 180) also
        // proves that the result is written on the page and not on the parent, where it would turn
        // sibling pages too.
        EXPECT_EQ(rotate_of(out, 1), c.expected) << c.page_extra << " " << c.parent_extra << " " << c.degrees;
        EXPECT_TRUE(fixtures::qpdf_checks(out));
    }
}

TEST(RotatePage, RefusesWhatIsNoPageOrNoQuarterTurn) {
    const Bytes two = fixtures::pages_pdf(2);
    // 0 and 3 lie just outside the range of a two-page document. Here they are errors, where
    // delete_page lets them pass without a change.
    EXPECT_EQ(error_of([&] { rotate_page(two, 0, 90); }), "Page 0 not found");
    EXPECT_EQ(error_of([&] { rotate_page(two, 3, 90); }), "Page 3 not found");
    EXPECT_EQ(error_of([&] { rotate_page(two, 1, 45); }), "Rotation must be a multiple of 90 degrees, not 45");
    EXPECT_EQ(error_of([&] { rotate_page(two, 1, -100); }), "Rotation must be a multiple of 90 degrees, not -100");
    // The last page is still valid, so the upper bound is inclusive.
    EXPECT_EQ(rotate_of(rotate_page(two, 2, 90), 2), 90);
}

TEST(TurnedDocument, WritesTheRotationAskedWhereThePageStandsOtherwise) {
    // The page's Rotate as written, -9999 for none: a page already standing as
    // asked (its own or its ancestor's value, any number) is left alone.
    const struct {
        const char* page_extra;
        const char* parent_extra;
        std::uint64_t value;
        // When false, value is the rotation the page must end with. When true, it is a turn added
        // to what viewers see now: 270 + 180 = 450 is written as 90, and -90, seen as 270, plus 0
        // is written as 270.
        bool provisional;
        long long expected;
    } cases[] = {
        {"", "", 90, false, 90},
        {"", "", 0, false, -9999},
        {"/Rotate 90", "", 90, false, 90},
        {"", "/Rotate 90", 90, false, -9999},  // inherited, standing as asked
        {"", "/Rotate 90", 0, false, 0},       // written on the page over the inherited value
        {"/Rotate 450", "", 90, false, 90},    // the number as it stands, not as read
        {"/Rotate 270", "", 180, true, 90},    // a turn on the page's own rotation
        {"", "/Rotate 180", 270, true, 90},
        {"/Rotate -90", "", 0, true, 270},  // viewers read -90 as 270
        {"/Rotate 45", "", 90, true, 90},   // no multiple of 90: viewers read 0
    };
    for (const auto& c : cases) {
        const Bytes doc = fixtures::make_pdf(
            {"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
             std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 ") + c.parent_extra + " >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] ") + c.page_extra + " >>",
             "<< /Type /Outlines /Count 0 >>", "<< /Producer (Maker) /Keywords () >>"},
            "/Info 5 0 R");
        // The first list holds one rotation for each page; the second is empty unless the value is
        // to be added to the page's present rotation.
        const PageTurns turns{{c.value}, c.provisional ? std::vector<std::uint64_t>{1} : std::vector<std::uint64_t>{}};
        // The last argument is a time in seconds since 1970. 365 days of 86400 seconds end at the
        // first moment of 1971, which makes the ModDate checked below exact and independent of the
        // clock.
        const auto out = turned_document(doc, turns, 86400 * 365);
        // A document comes back even for rows where Rotate needs no change, since the Info and
        // outline edits below still apply. The assertion must stop the test here because out is
        // dereferenced next.
        ASSERT_TRUE(out) << c.page_extra;
        EXPECT_TRUE(fixtures::qpdf_checks(*out));
        const auto d = Document::load(*out);
        EXPECT_EQ(d.pages().at(0).get("Rotate").integer_value().value_or(-9999), c.expected)
            << c.page_extra << " " << c.parent_extra << " " << c.value;
        // The outline goes (the records hold none), the empty Keywords too; the rest stays.
        const Object info = d.trailer().get("Info");
        EXPECT_FALSE(d.catalog().has("Outlines"));
        // ModDate was not in the source, so it is added; Producer is carried over.
        EXPECT_EQ(info.keys(), (std::vector<std::string>{"ModDate", "Producer"}));
        EXPECT_EQ(info.get("ModDate").string_bytes(), "D:19710101000000Z");
    }
}

TEST(TurnedDocument, LeavesToTheInterfaceWhatItsOwnSaveRewrites) {
    // Builds a one-page document with a slot for extra entries in the catalog, the Info dictionary
    // and the page. Object 5 is a file specification that stays unreferenced unless catalog_extra
    // names it.
    const auto own = [](const std::string& catalog_extra, const std::string& info, const std::string& page_extra) {
        return fixtures::make_pdf(
            {"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] " + page_extra + " >>", "<< " + info + " >>",
             "<< /Type /Filespec /F (a.png) >>"},
            "/Info 4 0 R");
    };
    const PageTurns one{{90}, {}};
    // Each document has a single reason to be declined, so every check is tested alone: a marker
    // in Keywords, either of two Vellumo entries in Info, a stored file named vellumo_img_1, an
    // annotation whose NM is vellumo-7, or encryption.
    for (const Bytes& doc : std::vector<Bytes>{
             own("", "/Keywords (Vellumo_Annotations:{})", ""),
             own("", "/VellumoKeywords (mine)", ""),
             own("", "/Keywords (mine) /VellumoAnnotations (Vellumo_Annotations:{})", ""),
             own("/Names << /EmbeddedFiles << /Names [(vellumo_img_1) 5 0 R] >> >>", "", ""),
             own("", "", "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 5 5] /NM (vellumo-7) >>]"),
             fixtures::qpdf_encrypt(fixtures::pages_pdf(1), "", "owner", {"256"}),
         })
        EXPECT_FALSE(turned_document(doc, one, 0));
    // Pages taken off the end: the interface makes the document anew.
    EXPECT_FALSE(turned_document(fixtures::pages_pdf(2), one, 0));
    // What libqpdf cannot read, the interface's own reader may.
    EXPECT_FALSE(turned_document(fixtures::as_bytes("%PDF-1.7 and nothing more"), one, 0));
    // Someone else's files and annotations are theirs.
    EXPECT_TRUE(turned_document(own("/Names << /EmbeddedFiles << /Names [(report.png) 5 0 R] >> >>", "",
                                    "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 5 5] /NM (note-7) >>]"),
                                one, 0));
    // A bad rotation throws instead of giving an empty result, so a caller can tell a wrong
    // request from a document left to the interface.
    EXPECT_EQ(error_of([] {
                  turned_document(fixtures::pages_pdf(1), PageTurns{{45}, {}}, 0);
              }),
              "Rotation must be a multiple of 90 degrees, not 45");
    // A full turn is refused although 90 divides it: these values are final positions, whereas
    // rotate_page takes 720 as a relative turn.
    EXPECT_EQ(error_of([] {
                  turned_document(fixtures::pages_pdf(1), PageTurns{{360}, {}}, 0);
              }),
              "Rotation must be a multiple of 90 degrees, not 360");
}

TEST(ExtractPages, KeepsTheListedPagesInDocumentOrder) {
    const Bytes five = fixtures::pages_pdf(5);
    // The list works as a set: the order and the second 3 have no effect, and 9 is skipped because
    // there are five pages, which leaves pages 1 and 3.
    const Bytes out = extract_pages(five, {3, 1, 3, 9});
    EXPECT_TRUE(fixtures::qpdf_checks(out));
    EXPECT_EQ(fixtures::page_widths(out), (std::vector<int>{101, 103}));
    // Skipping unknown numbers can leave nothing selected. An empty list, one above the range and
    // one below it all end in the same error.
    for (const auto& none :
         {std::vector<std::uint64_t>{}, std::vector<std::uint64_t>{9}, std::vector<std::uint64_t>{0}})
        EXPECT_EQ(error_of([&] { extract_pages(five, none); }), "The document would have no pages left");
}

// Pages that take their box, rotation and resources from the nodes above them
// keep them when pages around them go: what poppler reads of the pages left
// (size, rotation, text) is what it read of the same pages before.
TEST(ExtractPages, PagesKeepWhatTheyInheritedFromTheTree) {
    // Objects 2 to 4 hold all that the pages inherit. Pages 1 and 2 get 300 x 301 from node 3 and
    // Rotate 90 from the root; pages 3 and 4 get 400 x 401 and Rotate 180 from node 4, which
    // overrides the root. The font comes from the root for all four.
    std::vector<std::string> objs{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /Rotate 90 /Resources << /Font << /F1 << /Type /Font "
        "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /MediaBox [0 0 300 301] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [0 0 400 401] /Rotate 180 >>"};
    // Object numbers follow the position in objs, so these become objects 5 to 8 and their
    // contents 9 to 12. For i = 2 that is object 7, under node 4, with contents in object 11.
    for (int i = 0; i < 4; ++i)
        objs.push_back("<< /Type /Page /Parent " + std::to_string(i < 2 ? 3 : 4) + " 0 R /Contents " +
                       std::to_string(9 + i) + " 0 R >>");
    // Each page draws its own number, so the extracted text tells the pages apart.
    for (int i = 1; i <= 4; ++i)
        objs.push_back(fixtures::stream("", "BT /F1 12 Tf 20 20 Td (Page " + std::to_string(i) + ") Tj ET"));
    const Bytes four = fixtures::make_pdf(objs);
    // "size rotation text" of each page, as pdfinfo and pdftotext read them.
    const auto pages_read = [](const Bytes& doc) {
        fixtures::Scratch s;
        s.write("d.pdf", doc);
        const std::string path = (s.dir / "d.pdf").string();
        // With a page range pdfinfo prints a size and a rotation line for each page; 9 is above
        // every page count used here.
        const auto info = fixtures::run("pdfinfo", {"-f", "1", "-l", "9", path}).out;
        std::vector<std::string> out;
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" size:") != std::string::npos || line.find(" rot:") != std::string::npos)
                out.push_back(line.substr(line.find(':') + 1));
        std::vector<std::string> joined;
        // The two lines alternate, so i = 4 and 5 belong to page 4 / 2 + 1 = 3. Writing the bound
        // as i + 1 < size keeps empty output from underflowing.
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            const std::string n = std::to_string(i / 2 + 1);
            std::string text = fixtures::run("pdftotext", {"-f", n, "-l", n, path, "-"}).out;
            // pdftotext adds line ends and a form feed after the page; they are dropped to leave
            // just the words.
            text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\f'; }),
                       text.end());
            joined.push_back(out[i] + " |" + out[i + 1] + " | " + text);
        }
        return joined;
    };
    const auto before = pages_read(four);
    // The entries are indexed below, and a failed pdfinfo run would otherwise compare empty lists
    // as equal.
    ASSERT_EQ(before.size(), 4u);
    // Takes one page from each branch, so the two kept pages differ in size and rotation.
    EXPECT_EQ(pages_read(extract_pages(four, {2, 3})), (std::vector<std::string>{before[1], before[2]}));
    EXPECT_EQ(pages_read(delete_page(four, 1)), (std::vector<std::string>{before[1], before[2], before[3]}));
    // Page 4 alone leaves the whole first branch without pages.
    EXPECT_TRUE(fixtures::qpdf_checks(extract_pages(four, {4})));
}

TEST(MergePdfs, AlwaysRefuses) {
    // An empty list and a valid document get the same answer, so the refusal does not depend on
    // the input.
    EXPECT_EQ(error_of([] { merge_pdfs({}); }), "PDF merging is handled on the frontend using pdf-lib");
    EXPECT_EQ(error_of([] { merge_pdfs({fixtures::pages_pdf(1)}); }),
              "PDF merging is handled on the frontend using pdf-lib");
}

namespace {

// A page whose dictionary holds an array 50,000 deep: poppler draws its blue
// square, libqpdf reads the whole page as null.
Bytes deeply_nested_page() {
    // The brackets balance, so the syntax is valid and only the depth stands in the way.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    return fixtures::raw_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Deep " + deep + " >>",
         fixtures::stream("", "0 0 1 rg 20 20 100 100 re f")});
}

}  // namespace

// What a writer cannot keep it refuses, rather than answer a blank page in
// its place (the sanitiser and the optimiser call the same check).
TEST(PageTools, APageThatCannotBeReadIsRefusedNotAnsweredBlank) {
    const Bytes doc = deeply_nested_page();
    // The number counts from 1, as in the messages below.
    EXPECT_EQ(Document::borrow(doc).unreadable_page(), std::optional<std::size_t>(1));
    // The page exists and the angle is valid, so the refusal can come only from the unreadable
    // page.
    EXPECT_EQ(
        error_of([&] { rotate_page(doc, 1, 90); }),
        "Rotation refused: page 1 could not be read (it is damaged or nested too deeply), so a copy would lose it");
    EXPECT_EQ(error_of([&] { strip_active_content(doc); }),
              "Sanitizing refused: page 1 could not be read (it is damaged or nested too deeply), so a copy would "
              "lose it");
    // A readable document gives no value at all, not page 0.
    EXPECT_EQ(Document::borrow(fixtures::pages_pdf(2)).unreadable_page(), std::nullopt);
}
