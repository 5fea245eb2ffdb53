// The optimiser checked against the real programs: the resolutions pdfimages
// reports, qpdf --check, the stream lengths of qpdf --json, page images
// rendered by pdftoppm and compared by ImageMagick, and the pipeline a user
// would run by hand (Ghostscript's pdfwrite, then qpdf). Fixtures are made at
// test time: pictures by ImageMagick, text by LibreOffice, a filled form and
// comments by hand.
#include "compress/measure.hpp"
#include "compress/pipeline.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

using namespace vellumo;
using namespace vellumo::compress;
using namespace compress_test;

namespace {

// The same two program names that by_hand runs, so both sides of the size comparisons use the same
// tools.
const ToolPaths kTools{"gs", "qpdf"};

// Takes the options as the JSON text that read_options works on; "{}" leaves the choice of preset
// and the rest to its defaults.
CompressOutcome optimise(const Bytes& doc, const std::string& json) {
    return compress_document(doc, read_options(Json::parse(json)), kTools);
}

std::string text(const Bytes& b) {
    return fixtures::as_text(b);
}

// Pages of JPEG pictures made by ImageMagick, each drawn at `ppi` on its page.
Bytes pictures_pdf(int pages, int width, int height, int ppi) {
    fixtures::Scratch s;
    // Objects are numbered by position, from 1: the catalog is object 1 and the page tree object
    // 2. The page tree stays empty here because its Kids are known only after the loop.
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        const auto jpg = (s.dir / ("p" + std::to_string(i) + ".jpg")).string();
        // The seed follows the page index, so the pictures differ from page to page yet come from
        // the same seeds in each run.
        const auto r = fixtures::run(
            "convert", {"-seed", std::to_string(i + 1), "-size", std::to_string(width) + "x" + std::to_string(height),
                        "plasma:fractal", "-quality", "92", jpg});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        const std::string data = text(s.read("p" + std::to_string(i) + ".jpg"));
        // PDF lengths are in points, 72 to the inch: 1500 pixels at 300 ppi make 360 points, and
        // 1000 pixels make 240.
        const double w = width * 72.0 / ppi, h = height * 72.0 / ppi;
        // Each page appends three objects, so for the second page objs holds 5 entries and n is 6,
        // with the picture at 7 and the content at 8. Adding an object inside the loop means
        // adjusting these offsets.
        const int n = static_cast<int>(objs.size()) + 1;  // the page; picture n+1, content n+2
        kids += std::to_string(n) + " 0 R ";
        char box[128];
        std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", w, h);
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
                       " /Resources << /XObject << /Im " + std::to_string(n + 1) + " 0 R >> >> /Contents " +
                       std::to_string(n + 2) + " 0 R >>");
        objs.push_back(fixtures::stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                            std::to_string(height) +
                                            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                        data));
        // An image is painted into the unit square; this matrix stretches it to w by h, the size
        // of the MediaBox, so the picture fills the page and gets the resolution asked for.
        char cm[128];
        std::snprintf(cm, sizeof cm, "q %.2f 0 0 %.2f 0 0 cm /Im Do Q", w, h);
        objs.push_back(fixtures::stream("", cm));
    }
    objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return raw_pdf(objs);
}

// The x resolutions that pdfimages -list reports, one per picture.
std::vector<int> listed_ppi(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const auto r = fixtures::run("pdfimages", {"-list", (s.dir / "d.pdf").string()});
    std::vector<int> out;
    std::istringstream lines(r.out);
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        if (i < 2) continue;  // the heading and its rule
        std::istringstream words(line);
        // Splitting on blanks works because the columns hold single words. "object ID" is two
        // columns, which puts x-ppi at index 12, after page, num, type, width, height, color,
        // comp, bpc, enc, interp, object and ID.
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // Shorter lines are passed over, so callers check the number of entries before relying on
        // the values.
        if (w.size() > 12) out.push_back(std::stoi(w[12]));
    }
    return out;
}

// The pixels that differ (beyond a small fuzz) between two documents'
// renderings at 72 dpi, page by page, and the pixels compared.
std::pair<long, long> differing_pixels(const Bytes& a, const Bytes& b) {
    fixtures::Scratch s;
    s.write("a.pdf", a);
    s.write("b.pdf", b);
    EXPECT_EQ(
        fixtures::run("pdftoppm", {"-r", "72", "-png", (s.dir / "a.pdf").string(), (s.dir / "a").string()}).exit_status,
        0);
    EXPECT_EQ(
        fixtures::run("pdftoppm", {"-r", "72", "-png", (s.dir / "b.pdf").string(), (s.dir / "b").string()}).exit_status,
        0);
    long differing = 0, total = 0;
    // Pages are looked up as a-1.png, a-2.png and so on until one is missing. pdftoppm pads page
    // numbers to the width of the page count, so these names fit documents of at most nine pages;
    // the fixtures compared here must stay below ten.
    for (int page = 1;; ++page) {
        const auto pa = s.dir / ("a-" + std::to_string(page) + ".png");
        const auto pb = s.dir / ("b-" + std::to_string(page) + ".png");
        if (!std::filesystem::exists(pa)) break;
        const auto r = fixtures::run("compare", {"-metric", "AE", "-fuzz", "8%", pa.string(), pb.string(), "null:"});
        // compare ends with 0 for alike, 1 for different and 2 for an error, so 1 is an ordinary
        // result here.
        EXPECT_NE(r.exit_status, 2) << r.err;
        // The AE metric, a count of pixels, is written to stderr, while "null:" discards the
        // difference picture.
        differing += std::atol(r.err.c_str());
        const auto size = fixtures::run("identify", {"-format", "%w %h", pa.string()}).out;
        long w = 0, h = 0;
        std::istringstream(size) >> w >> h;
        total += w * h;
    }
    return {differing, total};
}

Bytes by_hand(const Bytes& doc, const std::vector<std::string>& gs_settings) {
    fixtures::Scratch s;
    s.write("in.pdf", doc);
    std::vector<std::string> args{"-sDEVICE=pdfwrite", "-dNOPAUSE", "-dQUIET", "-dBATCH", "-dSAFER"};
    // The caller's settings go in before the output and input files, since Ghostscript applies
    // options to the files that follow them.
    args.insert(args.end(), gs_settings.begin(), gs_settings.end());
    args.push_back("-sOutputFile=" + (s.dir / "gs.pdf").string());
    args.push_back((s.dir / "in.pdf").string());
    EXPECT_EQ(fixtures::run("gs", args).exit_status, 0);
    const auto r = fixtures::run("qpdf", {"--object-streams=generate", "--recompress-flate", "--compression-level=9",
                                          (s.dir / "gs.pdf").string(), (s.dir / "out.pdf").string()});
    // qpdf ends with 3 when it had warnings but still wrote its output, so both values count as
    // success.
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 3) << r.err;
    return s.read("out.pdf");
}

Bytes qpdf_flattened(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("in.pdf", doc);
    // Appearances have to be generated along with the flattening: it burns in whatever appearance
    // a field has, and a stale one would put the old value on the page.
    const auto r = fixtures::run("qpdf", {"--generate-appearances", "--flatten-annotations=all",
                                          (s.dir / "in.pdf").string(), (s.dir / "out.pdf").string()});
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 3) << r.err;
    return s.read("out.pdf");
}

std::string pdftotext(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    // The final "-" sends the text to stdout, from where it is returned; -layout keeps the words
    // roughly where they stand on the page.
    return fixtures::run("pdftotext", {"-layout", (s.dir / "d.pdf").string(), "-"}).out;
}

}  // namespace

TEST(Verification, DownsamplingShowsInPdfimages) {
    const Bytes input = pictures_pdf(2, 1500, 1000, 300);
    // Confirms the starting point: without pictures really at 300 ppi, the results below would
    // prove nothing about downsampling.
    ASSERT_EQ(listed_ppi(input), (std::vector<int>{300, 300}));
    // The log says the pictures were reduced only when they were.
    const struct {
        const char* options;
        int ppi;
        const char* logged;  // the value of "images_reduced", or none
    } cases[] = {
        {R"({"preset":"screen"})", 72, "72 / 72 / 300"},
        {R"({"preset":"ebook"})", 150, "150 / 150 / 300"},
        {R"({"preset":"ebook","color_dpi":100})", 100, "100 / 150 / 300"},
        {R"({"preset":"printer","color_dpi":0})", 300, nullptr},
        {R"({"preset":"printer"})", 300, nullptr},
    };
    for (const auto& c : cases) {
        const auto out = optimise(input, c.options);
        EXPECT_TRUE(fixtures::qpdf_checks(out.data)) << c.options;
        const auto ppi = listed_ppi(out.data);
        // Without this check an output that had lost its pictures would give an empty list, and
        // the loop below would pass without testing anything.
        ASSERT_EQ(ppi.size(), 2u) << c.options;
        // A reduced picture has whole pixels, so its resolution may miss the target slightly; 2
        // ppi either way is accepted.
        for (int p : ppi) EXPECT_NEAR(p, c.ppi, 2) << c.options;
        const auto entry = std::find_if(out.report.log.begin(), out.report.log.end(),
                                        [](const LogEntry& e) { return e.code == "images_reduced"; });
        if (c.logged) {
            ASSERT_NE(entry, out.report.log.end()) << c.options;
            EXPECT_EQ(entry->value, c.logged) << c.options;
        } else {
            EXPECT_EQ(entry, out.report.log.end()) << c.options;
        }
    }
}

TEST(Verification, SizesAgreeWithQpdfJson) {
    const Bytes input = pictures_pdf(1, 600, 400, 150);
    const auto out = optimise(form_and_comments_pdf(), R"({"preset":"screen"})");
    // Three kinds of input: pictures only, an optimised form, and the same form untouched.
    for (const Bytes& doc : std::vector<Bytes>{input, out.data, form_and_comments_pdf()}) {
        const auto measured = measure_sizes(Document::load(doc), doc.size());
        std::uint64_t images = 0, content_forms = 0, all = 0;
        for (const auto& [key, v] : fixtures::json_objects(doc)) {
            if (!v.contains("stream")) continue;
            const auto& dict = v["stream"]["dict"];
            // The length of the stream as stored, after compression, which is what takes up room
            // in the file.
            const std::uint64_t length = dict["/Length"].get<std::uint64_t>();
            all += length;
            if (dict.value("/Subtype", "") == "/Image") images += length;
            if (dict.value("/Subtype", "") == "/Form") content_forms += length;
        }
        EXPECT_EQ(measured.images, images);
        // Only a lower bound, because page content streams carry no /Subtype and are therefore
        // missing from content_forms.
        EXPECT_GE(measured.content, content_forms);
        // The categories together may not exceed the sum of all streams, which catches a stream
        // counted under two headings.
        EXPECT_LE(measured.images + measured.fonts + measured.content + measured.attachments + measured.metadata, all);
        EXPECT_EQ(measured.total, doc.size());
    }
}

TEST(Verification, FlatteningLooksLikeTheViewerAndLikeQpdf) {
    // The form asks for new appearances: the value is "World", the stale
    // appearance still shows "Hello".
    const Bytes input = form_and_comments_pdf("World", "Hello", true);
    const auto out = optimise(input, R"({"preset":"lossless","flatten_forms":true,"flatten_comments":true})");
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    const std::string shown = pdftotext(out.data);
    EXPECT_NE(shown.find("World"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Hello"), std::string::npos) << shown;
    // The value has to survive as page content only, with no field left behind.
    EXPECT_EQ(out.report.features_after.form_fields, 0u);

    const auto [differing, total] = differing_pixels(out.data, qpdf_flattened(input));
    EXPECT_GT(total, 0);
    // Fewer than one pixel in 10,000 may differ. A single page of 595 by 842 pixels has 500,990,
    // so the limit is 50 and at most 49 pass.
    EXPECT_LT(differing, total / 10000) << differing << " of " << total;

    // Without a request for appearances, the burnt-in pages look like the
    // document with its annotations drawn by the viewer.
    const Bytes plain = form_and_comments_pdf();
    const auto flat = optimise(plain, R"({"preset":"lossless","flatten_forms":true,"flatten_comments":true})");
    // Here the reference is the unflattened input itself, whose annotations pdftoppm draws on its
    // own.
    const auto [d2, t2] = differing_pixels(flat.data, plain);
    EXPECT_LT(d2, t2 / 10000) << d2 << " of " << t2;
}

TEST(Verification, NoLargerThanThePipelineByHand) {
    const Bytes pictures = pictures_pdf(3, 1200, 900, 300);
    const std::pair<const char*, const char*> presets[] = {
        {"screen", "/screen"}, {"ebook", "/ebook"}, {"printer", "/printer"}};
    for (const auto& [preset, setting] : presets) {
        const auto ours = optimise(pictures, std::string(R"({"preset":")") + preset + "\"}");
        const Bytes theirs = by_hand(pictures, {std::string("-dPDFSETTINGS=") + setting});
        // Allows 2 percent over the pipeline by hand: against 100,000 bytes, up to 102,000 pass.
        EXPECT_LE(ours.data.size(), theirs.size() + theirs.size() / 50) << preset;
        const auto [differing, total] = differing_pixels(ours.data, theirs);
        // Ten times looser than in the flattening test. Three pages of 288 by 216 pixels make
        // 186,624, so the limit is 186.
        EXPECT_LT(differing, total / 1000) << preset << ": " << differing << " of " << total;
    }
}

TEST(Verification, TextFromLibreOffice) {
    fixtures::Scratch s;
    if (fixtures::run("sh", {"-c", "command -v soffice"}).exit_status != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "Paragraph " + std::to_string(i) +
                ": The optimiser keeps the words of a text-heavy document readable while it restructures the file.\n\n";
    s.write("text.txt", fixtures::as_bytes(body));
    // A profile inside the scratch folder keeps the conversion apart from the user's own settings
    // and from a LibreOffice that is already open.
    const auto r =
        fixtures::run("soffice", {"-env:UserInstallation=file://" + (s.dir / "profile").string(), "--headless",
                                  "--convert-to", "pdf", "--outdir", s.dir.string(), (s.dir / "text.txt").string()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Bytes input = s.read("text.pdf");
    // An exit status of 0 does not prove that a PDF was written, so the result is checked before
    // use.
    ASSERT_FALSE(input.empty());
    const auto out = optimise(input, "{}");
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    EXPECT_EQ(out.report.features_after.pages, out.report.features_before.pages);
    EXPECT_GT(out.report.features_before.pages, 5u);
    // Paragraph 399 is the last one written, so finding it shows that the text is still readable
    // at the end of the document.
    EXPECT_NE(pdftotext(out.data).find("Paragraph 399: The optimiser keeps the words"), std::string::npos);
    const Bytes theirs = by_hand(input, {"-dPDFSETTINGS=/ebook"});
    EXPECT_LE(out.data.size(), theirs.size() + theirs.size() / 50);
}
