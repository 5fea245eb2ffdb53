// Page edits on content shaped as other programs write it: deleted text is
// gone from the content (Ghostscript's text output, which lists invisible
// text too, and pdftotext no longer have it) while the rest of the page
// stays where it was (pixels outside the run's box, positions of the other
// characters); a picture's own clip moves, scales and repeats with it, and
// other clips stay.
#include "marks/page_edits.hpp"
#include "marks/text_advance.hpp"
#include "support.hpp"

#include <array>
#include <cmath>
#include <cstring>

namespace {

using namespace marks_test;

// Widths for the printable ASCII codes (32 to 126), different for each
// font so that a run's advance can only come from its own font.
std::string widths(int seed) {
    // A width is 300 + (c * seed) % 420, so it lies between 300 and 719. For A, code 65, seed 37
    // gives 2405 % 420 = 305 and a width of 605; seed 53 gives 3445 % 420 = 85 and a width of 385.
    // The array must keep its 95 entries, as simple_font() declares codes 32 to 126 for it.
    std::string w = "[";
    for (int c = 32; c <= 126; ++c) w += std::to_string(300 + (c * seed) % 420) + " ";
    return w + "]";
}

std::string simple_font(const char* base, int seed) {
    return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + base +
           " /FirstChar 32 /LastChar 126 /Widths " + widths(seed) + " /Encoding /WinAnsiEncoding >>";
}

// A composite font on Identity-H: CIDs 0x41 to 0x5A read as A to Z.
const char* kType0 = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                     "/DescendantFonts [9 0 R] /ToUnicode 10 0 R >>";
// Widths by CID: 65 to 67 (A, B, C) are 610, 640 and 580, each of 81 to 90 (Q to Z) is 700, and
// the rest, D among them, take 500 from /DW.
const char* kCidFont = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap /Identity "
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                       "/DW 500 /W [65 [610 640 580] 81 90 700] /FontDescriptor 11 0 R >>";
const char* kToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
    "1 begincodespacerange <0000> <FFFF> endcodespacerange "
    "1 beginbfrange <0041> <005A> <0041> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end";
const char* kDescriptor = "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [0 -200 1000 900] "
                          "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>";

Bytes page_with_fonts(const std::string& content) {
    const std::string resources = "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R >> >>";
    // The extra objects are numbered from 5 in list order, and two places count on that: the
    // resources name 5 to 8 as F1 to F4, and the composite font's parts are referred to as 9, 10
    // and 11. A new object belongs at the end.
    return one_page(content, resources,
                    {simple_font("Helvetica", 37), simple_font("Times-Bold", 53), courier_font(), kType0, kCidFont,
                     fixtures::stream("", kToUnicode), kDescriptor});
}

struct Glyph {
    std::string c;
    double x0, y0, x1, y1;  // txtwrite: y from the top
};

std::vector<Glyph> glyphs(const Bytes& doc) {
    // Ghostscript's txtwrite device writes one char element with its box for each character here.
    // They are collected in output order, which lets a caller compare two versions of a page index
    // by index. A run that prints nothing gives an empty list, not an error.
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const auto r = fixtures::run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                                        "-dTextFormat=0", "-sOutputFile=-", (s.dir / "d.pdf").string()});
    std::vector<Glyph> out;
    static const std::regex ch(R"re(<char bbox="([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)" c="([^"]*)"/>)re");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), ch), end; it != end; ++it)
        out.push_back(Glyph{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                            std::stod((*it)[4])});
    return out;
}

std::string pdftotext(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    return fixtures::run("pdftotext", {(s.dir / "d.pdf").string(), "-"}).out;
}

struct Picture {
    int w = 0, h = 0;
    std::string rgb;
    // Rows lie one after another with three bytes a pixel: at width 300, pixel (2, 1) starts at 3
    // * (300 + 2) = 906. No bounds are checked, so x and y must lie inside the picture.
    const char* at(int x, int y) const { return rgb.data() + 3 * (static_cast<std::size_t>(y) * w + x); }
};

Picture picture_of(const Bytes& ppm) {
    const std::string t = fixtures::as_text(ppm);
    std::istringstream in(t);
    std::string magic;
    int maxval = 0;
    Picture p;
    in >> magic >> p.w >> p.h >> maxval;
    // Exactly one whitespace byte ends the header. It is taken with get(), because skipping
    // whitespace would also swallow first pixel bytes that happen to equal a space or a newline.
    in.get();
    p.rgb = t.substr(static_cast<std::size_t>(in.tellg()));
    return p;
}

// Pixels that differ outside the box (page units, y from the top, at 72 dpi).
int differences_outside(const Bytes& a, const Bytes& b, double x0, double y0, double x1, double y1) {
    const Picture p = picture_of(a), q = picture_of(b);
    // Pictures of different sizes give -1, which fails a comparison with 0 just as a differing
    // pixel does.
    if (p.w != q.w || p.h != q.h) return -1;
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // Both edges belong to the box. A box whose far corner lies before its near one, such
            // as 0, 0, -1, -1, holds no pixel, so the whole picture is compared.
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
            if (std::memcmp(p.at(x, y), q.at(x, y), 3) != 0) ++n;
        }
    return n;
}

// The index of the first text-showing operation whose text holds `word`.
std::size_t operation_showing(const std::string& content, const std::string& word) {
    const auto ops = vellumo::pdf::parse_content(content);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!vellumo::marks::is_text_showing(ops[i].op)) continue;
        // The strings of one operation are joined before the search, so kerning numbers between
        // them do not hide a word: [<515a58>1<20>-2<5a5a>] reads as QZX ZZ. The bytes are raw
        // codes, so text in the composite font has to be searched for by its two-byte codes, zero
        // bytes included.
        std::string shown;
        for (const auto& o : ops[i].operands) {
            if (o.is_string()) shown += o.string_bytes();
            for (const auto& e : o.items())
                if (e.is_string()) shown += e.string_bytes();
        }
        if (shown.find(word) != std::string::npos) return i;
    }
    ADD_FAILURE() << "no operation shows " << word;
    return 0;
}

// The words to be kept do not use these letters, so a letter alone tells whether a character
// belonged to the deleted run.
bool deleted_letter(const std::string& c) { return c == "Q" || c == "Z" || c == "X"; }

TEST(ProducerPages, DeletedTextIsGoneAndTheRestStaysInPlace) {
    struct Case {
        const char* name;
        std::string content;
        std::string word;  // shown by the run deleted, in the letters Q, Z and X only
        const char* kept;  // words pdftotext still reads
    } cases[] = {
        {"LibreOffice: each run its own text object, hex strings kerned in a TJ",
         "0.1 w q 0 0.028 300 300 re W* n q 0 0 0 rg BT 20 250 Td /F1 12 Tf[<706c61>-1<69>2<6e20>]TJ ET Q "
         "q 0 0 0 rg BT 60 250 Td /F2 14 Tf[<515a58>1<20>-2<5a5a>]TJ ET Q "
         "q 0 0 0 rg BT 130 250 Td /F1 12 Tf[<616674>6<6572>]TJ ET Q Q",
         "QZX", "plain after"},
        {"Ghostscript pdfwrite: Tm, then Tj runs placed by Td after a font change",
         "q 0.1 0 0 0.1 0 0 cm 0 g q 10 0 0 10 0 0 cm BT /F1 14 Tf 1 0 0 1 20 200 Tm (plain words )Tj "
         "/F2 14 Tf 90.5 0 Td (QZX ZQ)Tj /F3 12 Tf 70.25 0 Td ( and after)Tj ET Q Q",
         "QZX ZQ", "plain words and after"},
        {"runs that go on along their line in TJ arrays, spacing set",
         "BT /F1 10 Tf 20 150 Td [(left)-333(side)]TJ /F2 10 Tf 1.5 Tc 4 Tw [(QZX)-250( XQZ)]TJ "
         "0 Tc 0 Tw /F1 10 Tf [(right)]TJ ( tail) Tj ET",
         "QZX", "left side right tail"},
        {"a composite font on Identity-H, runs going on along their line",
         "BT /F4 12 Tf 20 100 Td <00410042> Tj 0.5 Tc <0051005A0058> Tj <00430044> Tj ET", std::string("\0Q\0Z\0X", 6),
         "AB CD"},
        {"a quote operator's run, the next run on its line", "BT /F1 11 Tf 13 TL 20 60 Td (first) Tj (QZX) ' (next) Tj ET",
         "QZX", "first next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes doc = page_with_fonts(c.content);
        Editor ed;
        const auto id = ed.open(doc);
        const std::size_t op = operation_showing(c.content, c.word);
        const Bytes edited = ed.edit(id, Json::array({{{"kind", "delete"}, {"op_end", op}}}));
        ASSERT_FALSE(edited.empty());
        EXPECT_TRUE(fixtures::qpdf_checks(edited));

        const std::string text = pdftotext(edited);
        EXPECT_EQ(text.find_first_of("QZX"), std::string::npos) << text;
        // The words are looked up one by one, as the spaces and line breaks that pdftotext puts
        // between them may differ.
        std::istringstream words(c.kept);
        for (std::string w; words >> w;) EXPECT_NE(text.find(w), std::string::npos) << w << " in " << text;

        // Every other character where it was; none of the run's left, not even invisible.
        const auto before = glyphs(doc), after = glyphs(edited);
        std::vector<Glyph> others;
        // The box starts inside out, so the first deleted letter sets all four sides. If no such
        // letter is found in the original, x0 stays above x1 and the ASSERT_LT below stops the
        // test before a comparison of nothing could pass.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        // Spaces are left out of the comparison: the runs deleted hold some.
        for (const auto& g : before) {
            if (g.c == " ") continue;
            if (!deleted_letter(g.c)) {
                others.push_back(g);
                continue;
            }
            x0 = std::min(x0, g.x0), y0 = std::min(y0, g.y0), x1 = std::max(x1, g.x1), y1 = std::max(y1, g.y1);
        }
        ASSERT_LT(x0, x1);
        std::vector<Glyph> after_others;
        for (const auto& g : after) {
            if (g.c == " ") continue;
            EXPECT_FALSE(deleted_letter(g.c)) << g.c << " at " << g.x0;
            if (!deleted_letter(g.c)) after_others.push_back(g);
        }
        ASSERT_EQ(after_others.size(), others.size());
        for (std::size_t k = 0; k < others.size(); ++k) {
            EXPECT_EQ(after_others[k].c, others[k].c);
            EXPECT_NEAR(after_others[k].x0, others[k].x0, 0.01) << others[k].c;
            EXPECT_NEAR(after_others[k].y0, others[k].y0, 0.01) << others[k].c;
        }
        // The page is drawn as before outside the run's box.
        // txtwrite gives the baseline: the box reaches up a size and down a third of one.
        EXPECT_EQ(differences_outside(pixels(doc), pixels(edited), x0 - 2, y0 - 16, x1 + 2, y1 + 6), 0)
            << x0 << " " << y0 << " " << x1 << " " << y1;
    }
}

TEST(ProducerPages, TextWhoseWidthsAreNotKnownIsDeletedOnlyAtTheEndOfItsLine) {
    // A font named without widths of its own that is not a standard one.
    const std::string resources = "<< /Font << /F1 5 0 R >> >>";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Frutiger-Roman >>";
    // Operation 4 is the first QZX, with "more" going on from its end; operation 7 is the second.
    // The Td before 7 counts from the start of the first line, 20 200, so it lands at 40 180
    // whatever the widths are, and no text follows 7 on its line.
    const std::string content = "BT /F1 12 Tf 20 200 Td (keep) Tj (QZX) Tj (more) Tj 20 -20 Td (QZX) Tj ET";
    Editor ed;
    const auto id = ed.open(one_page(content, resources, {font}));
    std::string error;
    // Deleting in the middle of a line needs the run's advance to hold the next text in place. No
    // width gives it here, so the edit is refused with a reason.
    ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":4}])"), &error);
    EXPECT_EQ(error, "The widths of that text's font are not known, so deleting it would move the text after it on "
                     "its line.");
    const Bytes edited = ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":7}])"));
    const std::string text = pdftotext(edited);
    EXPECT_EQ(text.find("QZX\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("keepQZXmore"), std::string::npos) << text;
    EXPECT_NE(qdf_text(edited).find("() Tj"), std::string::npos);
}

// A 2 × 2 picture: red, green / blue, white.
std::string picture_object() {
    // The length 12 is given because the pixels contain zero bytes, at which a plain C string
    // would end.
    return fixtures::stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8",
                            std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12));
}

Bytes picture_page(const std::string& content) {
    return one_page(content, "<< /XObject << /Im0 5 0 R >> >>", {picture_object()});
}

// Each edit is compared with a page that paints the wanted result directly, so the content may be
// written in any way that looks the same. In the first case the matrix adds 120 and -110: the clip
// at 50 150 goes to 170 40 and the picture at 30 130 to 150 20. In the second, 0.5 with 25 and 75
// leaves the clip's corner 50 150 where it is and brings the picture's 30 130 to 40 140.
TEST(ProducerPages, APicturesOwnClipGoesWithIt) {
    struct Case {
        const char* name;
        const char* content;
        const char* kind;            // "transform" or "duplicate"
        std::array<double, 6> m;     // in page space
        // False where the clip also covers other marks or lies beside the picture; it must then
        // stay while the picture moves alone.
        bool clip_belongs;           // the mark's range begins at its clip
        // Clips only ever narrow, so a copy painted under a first clip set at the top level would
        // vanish: 50 to 150 by 150 to 210 and 150 to 250 by 30 to 90 have no area in common. The
        // page expected there closes the first clip and picture in q and Q.
        const char* expected;        // a page painting what the edit should give
    } cases[] = {
        {"LibreOffice, a cropped picture moved",
         "0.1 w q 50 150 100 60 re W* n q 140 0 0 100 30 130 cm /Im0 Do Q Q 0 0 1 rg 200 20 50 50 re f",
         "transform", {1, 0, 0, 1, 120, -110}, true,
         "0.1 w q 170 40 100 60 re W* n q 140 0 0 100 150 20 cm /Im0 Do Q Q 0 0 1 rg 200 20 50 50 re f"},
        {"LibreOffice, a cropped picture halved about its corner",
         "q 50 150 100 60 re W* n q 140 0 0 100 30 130 cm /Im0 Do Q Q", "transform", {0.5, 0, 0, 0.5, 25, 75}, true,
         "q 50 150 50 30 re W* n q 70 0 0 50 40 140 cm /Im0 Do Q Q"},
        {"LibreOffice, a cropped picture repeated",
         "q 50 150 100 60 re W* n q 140 0 0 100 30 130 cm /Im0 Do Q Q 0 0 1 rg 200 20 50 50 re f", "duplicate",
         {1, 0, 0, 1, 100, -120}, true,
         "q 50 150 100 60 re W* n q 140 0 0 100 30 130 cm /Im0 Do Q Q "
         "q 150 30 100 60 re W* n q 140 0 0 100 130 10 cm /Im0 Do Q Q 0 0 1 rg 200 20 50 50 re f"},
        {"LibreOffice, the page's clip in a group of its own picture", "q 0 0 300 300 re W* n q 100 0 0 80 20 20 cm /Im0 Do Q Q "
         "q 0 0 300 300 re W* n 0 0 1 rg 200 200 50 50 re f Q",
         "transform", {1, 0, 0, 1, 150, 100}, true,
         "q 100 0 0 80 170 120 cm /Im0 Do Q 0 0 1 rg 200 200 50 50 re f"},
        {"a path clip and the picture's cm in one group", "q 40 40 m 140 40 l 140 100 l 40 100 l h W n 100 0 0 80 40 40 cm /Im0 Do Q",
         "transform", {1, 0, 0, 1, 100, 150}, true, "q 140 190 100 60 re W n 100 0 0 80 140 190 cm /Im0 Do Q"},
        {"a clip set at the top level, the picture repeated", "50 150 100 60 re W n 140 0 0 100 30 130 cm /Im0 Do",
         "duplicate", {1, 0, 0, 1, 100, -120}, true,
         "q 50 150 100 60 re W n 140 0 0 100 30 130 cm /Im0 Do Q 150 30 100 60 re W n 140 0 0 100 130 10 cm /Im0 Do"},
        {"a clip the group's other marks share stays", "q 0 0 150 300 re W n q 100 0 0 80 20 20 cm /Im0 Do Q "
         "0 0 1 rg 20 200 50 50 re f Q",
         "transform", {1, 0, 0, 1, 100, 0}, false,
         "q 0 0 150 300 re W n q 100 0 0 80 120 20 cm /Im0 Do Q 0 0 1 rg 20 200 50 50 re f Q"},
        {"a clip beside the picture, not over it, stays", "q 200 200 50 50 re W n q 100 0 0 80 20 20 cm /Im0 Do Q Q",
         "transform", {1, 0, 0, 1, 150, 150}, false, "q 200 200 50 50 re W n q 100 0 0 80 170 170 cm /Im0 Do Q Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const auto id = ed.open(picture_page(c.content));
        Json picture;
        const Json marks = ed.read(id);
        for (const auto& m : marks["objects"])
            if (m["kind"] == "image") picture = m;
        ASSERT_TRUE(picture.is_object()) << marks.dump();
        // A range that starts at the clip spans several operations; without the clip it is a
        // single operation, with both ends equal.
        EXPECT_EQ(picture["op_start"] != picture["op_end"], c.clip_belongs) << picture.dump();
        const Json edit = {{"kind", c.kind},
                           {"op_start", picture["op_start"]},
                           {"op_end", picture["op_end"]},
                           {"matrix", c.m},
                           {"ctm", picture["ctm"]}};
        const Bytes edited = ed.edit(id, Json::array({edit}));
        ASSERT_FALSE(edited.empty());
        EXPECT_TRUE(fixtures::qpdf_checks(edited));
        const auto got = pixels(edited), want = pixels(picture_page(c.expected));
        EXPECT_EQ(differences_outside(got, want, 0, 0, -1, -1), 0);
    }
}

}  // namespace

namespace {

using vellumo::marks::FontWidths;
using vellumo::marks::TextAt;

// shown_as_number gives an operation's advance as a TJ number: thousandths of the text size,
// negative for a move forward along the line. ABZ in Tt is 500 + 250 and, for Z outside the
// widths, 333 from /MissingWidth: -1083. A spacing of 1 at size 10 counts as 100, so "A B" with
// spacings 1 and 2 gives 1083 + 3 * 100 + 200, or -1583.
TEST(TextAdvance, TheNumberThatMovesAsTheGlyphsDid) {
    // One-byte codes run from 00 to 7F, two-byte ones from 8000. 41 maps to CID 7, width 900; 8005
    // to 100 + 5 = 105, width 550; the space has no mapping and takes the 400 of /DW. Word spacing
    // of 5 at size 10 adds 500 for the one-byte 32 only, 2350 in all.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mixed def "
        "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
        "1 begincidrange <8000> <80FF> 100 endcidrange 1 begincidchar <41> 7 endcidchar "
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string resources =
        "<< /Font << /Tt 5 0 R /T3 6 0 R /V 7 0 R /Cm 8 0 R /Co 10 0 R /He 11 0 R /Ti 12 0 R /Ar 13 0 R /Fr 14 0 R "
        ">> >>";
    // The list starts at object 5 and the CMap stream takes number 9 between the fonts, which is
    // why the resources go from /Cm 8 to /Co 10.
    const Bytes doc = one_page(
        "", resources,
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Any /FirstChar 65 /LastChar 66 /Widths [500 250] "
         "/FontDescriptor << /Type /FontDescriptor /MissingWidth 333 >> >>",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 65 /LastChar 65 /Widths [60] "
         "/CharProcs << >> /Encoding << /Differences [65 /a] >> /FontBBox [0 0 100 100] >>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType0 /BaseFont /V /DW2 [880 -900] /W2 [5 [-700 250 880]] >>] >>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /C /Encoding 9 0 R /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType2 /BaseFont /C /DW 400 /W [7 [900] 100 110 550] >>] >>",
         fixtures::stream("/Type /CMap /CMapName /Mixed", cmap),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
         "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,Bold /Encoding << /Differences [97 /quotesingle] >> >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Frutiger >>"});
    auto d = vellumo::pdf::Document::load(doc);
    FontWidths fonts(vellumo::marks::page_resources(d.pages().at(0)));
    auto op = [](const char* o, std::vector<vellumo::pdf::Object> operands) {
        return vellumo::marks::make_operation(o, std::move(operands));
    };
    using O = vellumo::pdf::Object;
    auto at = [](const char* font, double size, double tc = 0, double tw = 0) {
        TextAt t;
        t.font = font;
        t.size = size;
        t.char_spacing = tc;
        t.word_spacing = tw;
        return t;
    };
    struct Case {
        const char* name;
        vellumo::pdf::Operation op;
        TextAt t;
        // Empty where the advance cannot be told, which is not the same as 0. The vertical font's
        // number is positive because its advances, -700 from W2 and -900 from DW2, point down the
        // page. For the Type3 font 60 * 0.01 is 0.6 of the size, so two letters make 1200.
        std::optional<double> number;
    } cases[] = {
        {"widths, one missing", op("Tj", {O::string("ABZ")}), at("Tt", 10), -(500 + 250 + 333)},
        {"a TJ's own numbers count", op("TJ", {O::array({O::string("A"), O::integer(120), O::string("B")})}),
         at("Tt", 10), -(500 - 120 + 250)},
        {"character and word spacing, by the size", op("Tj", {O::string("A B")}), at("Tt", 10, 1, 2),
         -(500 + 333 + 250 + 3 * 100 + 200)},
        {"a double quote sets its own spacing", op("\"", {O::integer(2), O::integer(1), O::string("A B")}),
         at("Tt", 10), -(500 + 333 + 250 + 3 * 100 + 200)},
        {"a Type3 font's widths go through its matrix", op("Tj", {O::string("AA")}), at("T3", 12), -1200},
        {"a vertical font advances by W2, else DW2", op("Tj", {O::string(std::string("\0\5\0\6", 4))}),
         at("V", 10), 700 + 900},
        {"an embedded CMap: one- and two-byte codes, no word spacing on two", op("Tj", {O::string(std::string("A\x80\x05 ", 4))}),
         at("Cm", 10, 0, 5), -(900 + 550 + 400 + 500)},
        {"Courier without widths", op("Tj", {O::string("abc")}), at("Co", 10), -1800},
        {"Helvetica without widths: the standard ones", op("Tj", {O::string("abc")}), at("He", 10), -(556 + 556 + 500)},
        {"StandardEncoding's quote is quoteright", op("Tj", {O::string("'")}), at("He", 10), -222},
        {"WinAnsiEncoding's quote is quotesingle, 128 the euro", op("Tj", {O::string("'a\x80")}), at("Ti", 10),
         -(180 + 444 + 500)},
        {"Arial by Helvetica's widths, through Differences", op("Tj", {O::string("ab")}), at("Ar", 10), -(238 + 611)},
        {"a code without a glyph is not known", op("Tj", {O::string("a\x01")}), at("He", 10), std::nullopt},
        {"another font without widths is not known", op("Tj", {O::string("abc")}), at("Fr", 10), std::nullopt},
        {"a font that is not there", op("Tj", {O::string("abc")}), at("Nope", 10), std::nullopt},
        {"only numbers need no font", op("TJ", {O::array({O::integer(-250)})}), at("Nope", 10), -250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = fonts.shown_as_number(c.op, c.t);
        ASSERT_EQ(got.has_value(), c.number.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.number, 1e-9);
        }
    }
}

}  // namespace

namespace {

TEST(ProducerPages, ACroppedPictureCopiedToAnotherPageStaysCropped) {
    // The whole picture would span 30 to 170 by 130 to 230, and the clip shows 50 to 150 by 150 to
    // 210, so a copy that lost its clip would paint a visible border around that.
    const char* cropped = "0.1 w q 50 150 100 60 re W* n q 140 0 0 100 30 130 cm /Im0 Do Q Q";
    const Bytes doc = fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 300] /Resources << /XObject << /Im0 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        fixtures::stream("", cropped),
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        fixtures::stream("", "0 0 1 rg 200 20 50 50 re f"),
        picture_object(),
    });
    Editor ed;
    const auto id = ed.open(doc);
    const Json marks = ed.read(id);
    ASSERT_EQ(marks["objects"].size(), 1u);
    const Json& m = marks["objects"][0];
    // Counting w as 0, q is 1 and re is 2: the mark's range begins at the clip's path, and passing
    // that range on below is what takes the clip along.
    EXPECT_EQ(m["op_start"], 2);
    const auto r = ed.call("copy_marks_to_page", {{"session", id}, {"sourcePageIndex", 0}, {"streamId", nullptr},
                                                  {"marks", Json::array({Json::array({m["op_start"], m["op_end"]})})},
                                                  {"destinationPageIndex", 1},
                                                  {"offset", {1, 0, 0, 1, 0, 0}}});
    ASSERT_FALSE(r.is_error()) << r.value.dump();
    EXPECT_TRUE(fixtures::qpdf_checks(r.bytes));
    fixtures::Scratch s;
    s.write("d.pdf", r.bytes);
    // Page 2 is put in a file of its own, to be rendered like the one-page document it is compared
    // with.
    fixtures::run("qpdf", {(s.dir / "d.pdf").string(), "--pages", ".", "2", "--", (s.dir / "p2.pdf").string()});
    // The identity offset keeps the picture at its old place. The blue square, at 200 to 250 by 20
    // to 70, does not overlap it, so the order in which the two are painted makes no difference.
    EXPECT_EQ(differences_outside(pixels(s.read("p2.pdf")),
                                  pixels(picture_page(std::string(cropped) + " 0 0 1 rg 200 20 50 50 re f")), 0, 0, -1,
                                  -1),
              0);
}

}  // namespace
