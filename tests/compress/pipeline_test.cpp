// The optimiser from bytes to result and report, with the real Ghostscript and
// qpdf and with stand-ins that fail in chosen ways; and compress_pdf through
// the real dispatcher.
#include "compress/pipeline.hpp"
#include "compress/commands.hpp"
#include "compress/measure.hpp"

#include "command_harness.hpp"
#include "helpers.hpp"
#include "pdf/drawing_cost.hpp"
#include "platform/base64.hpp"
#include "tools/commands.hpp"
#include "tools/fake_program.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

using namespace vellumo;
using namespace vellumo::compress;
using namespace compress_test;

namespace {

ToolPaths real_tools() {
    return {"gs", "qpdf"};
}

std::string codes(const CompressReport& r) {
    std::string s;
    for (const auto& e : r.log)
        s += e.code + (e.count ? "=" + std::to_string(*e.count) : "") + (e.value ? "(" + *e.value + ")" : "") + " ";
    return s;
}

CompressionOptions options(const std::string& json) {
    return read_options(Json::parse(json));
}

std::string error_of(const Bytes& doc, const std::string& json, const ToolPaths& tools) {
    try {
        compress_document(doc, options(json), tools);
    } catch (const app::CommandError& e) {
        return e.what();
    }
    return "(no error)";
}

// A plain three-page document whose pages carry the same picture stored three
// times.
Bytes pictures_pdf() {
    std::string pixels;
    for (int i = 0; i < 64 * 64; ++i) pixels += static_cast<char>((i * 7) % 251);
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i)
        objs.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 9 0 R /Resources << /XObject << /I " +
            std::to_string(6 + i) + " 0 R >> >> >>");
    for (int i = 0; i < 3; ++i)
        objs.push_back(fixtures::stream(
            "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8", pixels));
    objs.push_back(fixtures::stream("", "q 100 0 0 100 50 50 cm /I Do Q"));
    return raw_pdf(objs);
}

// A page made by Ghostscript whose MediaBox is [100 100 712 892], a blue
// square drawn at 150,150 and annotations of every shape of coordinates over it:
// a square, a highlight (QuadPoints), ink (InkList), a line (L) and a link to
// the page itself (Dest /XYZ).
Bytes offset_page_pdf() {
    fixtures::Scratch s;
    const std::string ps =
        "<< /PageSize [612 792] >> setpagedevice\n"
        "[ {ThisPage} << /MediaBox [100 100 712 892] >> /PUT pdfmark\n"
        "[ /Rect [150 150 250 200] /Contents (note) /Subtype /Square /Color [1 0 0] /ANN pdfmark\n"
        "[ /Rect [140 300 260 320] /Subtype /Highlight /QuadPoints [140 320 260 320 140 300 260 300] /Color [1 1 0] "
        "/ANN pdfmark\n"
        "[ /Rect [140 400 260 500] /Subtype /Ink /InkList [[150 410 200 490 250 410]] /Color [0 1 0] /ANN pdfmark\n"
        "[ /Rect [140 600 260 620] /Subtype /Line /L [150 610 250 610] /Color [0 0 1] /ANN pdfmark\n"
        "[ /Rect [140 700 260 720] /Subtype /Link /Page 1 /View [/XYZ 120 800 0] /ANN pdfmark\n"
        "0 0 1 setrgbcolor 150 150 100 50 rectfill showpage\n";
    const auto in = s.write("in.ps", fixtures::as_bytes(ps));
    const auto r = fixtures::run("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                        "-sOutputFile=" + (s.dir / "out.pdf").string(), in.string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return s.read("out.pdf");
}

// The annotations' coordinates measured from their page's lower-left corner,
// read by qpdf --json: by subtype, the numbers of Rect, QuadPoints, InkList and
// L in order, and a link's destination left and top. And the MediaBoxes.
struct Placement {
    std::map<std::string, std::vector<double>> annotations;
    std::vector<std::vector<double>> media_boxes;
};
Placement placement(const Bytes& doc) {
    const auto j = fixtures::qpdf_json(doc);
    const auto& objs = j["qpdf"][1];
    auto value = [&](const nlohmann::json& v) -> nlohmann::json {
        return v.is_string() && v.get<std::string>().ends_with(" R") ? objs["obj:" + v.get<std::string>()]["value"] : v;
    };
    Placement out;
    for (const auto& p : j["pages"]) {
        const auto page = value(p["object"]);
        const auto box = page["/MediaBox"].get<std::vector<double>>();
        out.media_boxes.push_back(box);
        for (const auto& ref : page.value("/Annots", nlohmann::json::array())) {
            const auto a = value(ref);
            auto& numbers = out.annotations[a["/Subtype"].get<std::string>()];
            auto add = [&](const nlohmann::json& list) {
                for (std::size_t i = 0; i < list.size(); ++i) numbers.push_back(list[i].get<double>() - box[i % 2]);
            };
            for (const char* key : {"/Rect", "/QuadPoints", "/L"})
                if (a.contains(key)) add(a[key]);
            if (a.contains("/InkList"))
                for (const auto& path : a["/InkList"]) add(path);
            if (a.contains("/Dest")) {
                numbers.push_back(a["/Dest"][2].get<double>() - box[0]);
                numbers.push_back(a["/Dest"][3].get<double>() - box[1]);
            }
        }
    }
    return out;
}

}  // namespace

TEST(CompressDocument, EmptyOptionsRunGhostscriptThenQpdf) {
    fixtures::PrivateTmp tmp;
    const Bytes input = pictures_pdf();
    const auto out = compress_document(input, options("{}"), real_tools());
    // Ghostscript keeps the three copies of the picture; merging leaves one.
    // The picture is drawn at 46 ppi, below the preset's 150: it is not
    // resampled, and the log does not say it was.
    EXPECT_EQ(codes(out.report), "merged_duplicates=2 object_streams ");
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    EXPECT_EQ(out.report.original_size, input.size());
    EXPECT_EQ(out.report.compressed_size, out.data.size());
    EXPECT_EQ(out.report.features_after.pages, 3u);
    EXPECT_EQ(out.report.after.total, out.data.size());
    EXPECT_LT(out.report.after.images * 2, out.report.before.images);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(CompressDocument, LosslessSkipsGhostscriptAndMergesDuplicates) {
    fixtures::Scratch s;
    // A Ghostscript that fails: lossless alone must not start it.
    const auto gs = fixtures::fake_program(s.dir, "gs", "echo broken >&2; exit 1");
    const auto out = compress_document(pictures_pdf(), options(R"({"preset":"lossless"})"), {gs, "qpdf"});
    EXPECT_EQ(codes(out.report), "merged_duplicates=2 object_streams ");
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    EXPECT_EQ(error_of(pictures_pdf(), R"({"preset":"lossless","merge_layers":true})", {gs, "qpdf"}),
              "Compression failed: broken\n");
    // Greyscale forces the stage, with its own entry but no image entry.
    const auto gray =
        compress_document(pictures_pdf(), options(R"({"preset":"lossless","color_conversion":"gray"})"), real_tools());
    EXPECT_EQ(codes(gray.report), "converted_gray merged_duplicates=2 object_streams ");
}

TEST(CompressDocument, MissingOrFailingPrograms) {
    fixtures::Scratch s;
    const Bytes doc = pictures_pdf();
    EXPECT_EQ(error_of(doc, "{}", {(s.dir / "none" / "gs").string(), "qpdf"}),
              "Failed to run Ghostscript: No such file or directory");
    EXPECT_EQ(error_of(fixtures::as_bytes("not a pdf"), "{}", real_tools()).rfind("Could not read the PDF: ", 0), 0u);
    // Ghostscript ends with 0 but leaves a damaged file.
    const auto junk = fixtures::fake_program(
        s.dir, "gs-junk", "for a; do case $a in -sOutputFile=*) echo junk > \"${a#-sOutputFile=}\";; esac; done");
    EXPECT_EQ(error_of(doc, "{}", {junk, "qpdf"}).rfind("Could not read Ghostscript's output: ", 0), 0u);

    // qpdf: missing or failing gives the library's fallback; 3 is success.
    const struct {
        const char* body;
        const char* log;
    } cases[] = {
        {nullptr, "merged_duplicates=2 structure_skipped "},
        {"exit 2", "merged_duplicates=2 structure_skipped "},
        {"for last; do :; done; cp \"$(eval echo \\${$(($#-1))})\" \"$last\"; exit 3",
         "merged_duplicates=2 object_streams fast_web_view "},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string qpdf = c.body ? fixtures::fake_program(s.dir, "qpdf" + std::to_string(i++), c.body)
                                        : (s.dir / "none" / "qpdf").string();
        const auto out = compress_document(doc, options(R"({"preset":"lossless","fast_web_view":true})"), {"gs", qpdf});
        EXPECT_EQ(codes(out.report), c.log) << (c.body ? c.body : "missing");
        EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    }
}

TEST(CompressDocument, CommentsAndFormsComeBackAfterGhostscript) {
    const Bytes input = form_and_comments_pdf();
    const auto out = compress_document(input, options(R"({"preset":"screen"})"), real_tools());
    EXPECT_EQ(codes(out.report), "forms_kept=2 object_streams ");  // no picture: none reduced
    const auto& before = out.report.features_before;
    const auto& after = out.report.features_after;
    EXPECT_EQ(before.form_fields, 2u);
    EXPECT_EQ(before.comments, 1u);
    EXPECT_EQ(before.links, 1u);
    EXPECT_EQ(after.form_fields, before.form_fields);
    EXPECT_EQ(after.comments, before.comments);
    EXPECT_EQ(after.links, before.links);
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    // On the same pages, and the form names its fields.
    const auto doc = Document::load(out.data);
    EXPECT_EQ(page_annotations(page(doc, 0)).size(), 3u);
    EXPECT_EQ(page_annotations(page(doc, 1)).size(), 2u);
    EXPECT_EQ(page_annotations(page(doc, 0)).at(1).get("Dest").at(0).id(), page(doc, 1).id());
    EXPECT_EQ(doc.catalog().get("AcroForm").get("Fields").size(), 2u);
    EXPECT_EQ(out.report.lost.comments + out.report.lost.form_fields + out.report.lost.links, 0u);
}

TEST(CompressDocument, AGhostscriptCopyThatLostAPageIsRefused) {
    // A Ghostscript that answers a one-page document for a two-page one.
    fixtures::Scratch s;
    const auto one_page_path = s.write("one.pdf", fixtures::pages_pdf(1));
    const auto gs = fixtures::fake_program(
        s.dir, "gs",
        "for a; do case $a in -sOutputFile=*) cp '" + one_page_path.string() + "' \"${a#-sOutputFile=}\";; esac; done");
    // A copy that lost a page is no answer at all (it is read back before it
    // is answered), whatever could be said of the annotations on it.
    EXPECT_EQ(error_of(form_and_comments_pdf(), "{}", {gs, "qpdf"}),
              "Compression failed: the compressed document has 1 pages instead of 2");
}

TEST(CompressDocument, FlatteningFormsAndComments) {
    const auto forms = compress_document(form_and_comments_pdf(),
                                         options(R"({"preset":"screen","flatten_forms":true})"), real_tools());
    // Two widgets drawn; the comment and link carried over; no form kept.
    EXPECT_EQ(codes(forms.report), "flattened_forms=2 object_streams ");
    EXPECT_EQ(forms.report.features_after.form_fields, 0u);
    EXPECT_EQ(forms.report.features_after.comments, 1u);
    EXPECT_FALSE(Document::load(forms.data).catalog().has("AcroForm"));

    const auto both = compress_document(
        form_and_comments_pdf(), options(R"({"preset":"lossless","flatten_forms":true,"flatten_comments":true})"),
        real_tools());
    // The square drawn and its pop-up taken off: 2. Each page got its own
    // "q" stream; the two are merged into one.
    EXPECT_EQ(codes(both.report), "flattened_comments=2 flattened_forms=2 merged_duplicates=1 object_streams ");
    EXPECT_EQ(both.report.features_after.comments, 0u);
    EXPECT_EQ(both.report.features_after.links, 1u);
}

TEST(CompressDocument, RemovalPassesRunOnGhostscriptsOutput) {
    const Bytes input =
        raw_pdf({"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot << >> /OCProperties << /OCGs [4 0 R] >> >>",
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 99 99] >>",
                 "<< /Type /OCG /Name (layer) >>"},
                "/Info << /Title (x) >>");
    const auto out = compress_document(input, options(R"({"remove_metadata":true})"), real_tools());
    // A page of no picture: no "images reduced" entry.
    EXPECT_EQ(codes(out.report), "merged_layers=1 tags_lost removed_metadata object_streams ");
    EXPECT_FALSE(Document::load(out.data).trailer().has("Info"));
}

// Ghostscript writes a page whose MediaBox does not start at 0,0 at 0,0, its
// content moved to match: the annotations carried back move with it.
TEST(CompressDocument, AnnotationsMoveWithAPageGhostscriptMoved) {
    const Bytes input = offset_page_pdf();
    const Placement before = placement(input);
    ASSERT_EQ(before.media_boxes, (std::vector<std::vector<double>>{{100, 100, 712, 892}}));
    ASSERT_EQ(before.annotations.size(), 5u);
    EXPECT_EQ(before.annotations.at("/Square"), (std::vector<double>{50, 50, 150, 100}));
    const auto out = compress_document(input, options(R"({"preset":"screen"})"), real_tools());
    EXPECT_TRUE(fixtures::qpdf_checks(out.data));
    const Placement after = placement(out.data);
    ASSERT_EQ(after.media_boxes, (std::vector<std::vector<double>>{{0, 0, 612, 792}}))
        << "Ghostscript no longer moves such a page: this test shows nothing";
    EXPECT_EQ(after.annotations, before.annotations);
}

// An encrypted document that opens without a password (its permissions held
// by an owner password) comes back encrypted as it was, by whichever writer
// answers: qpdf after Ghostscript, qpdf alone, or the library's fallback.
TEST(CompressDocument, EncryptionIsKeptAsItWas) {
    fixtures::Scratch s;
    const std::string no_qpdf = (s.dir / "none" / "qpdf").string();
    const struct {
        const char* what;
        std::vector<std::string> method;
    } methods[] = {
        {"RC4 40 bits", {"40", "--print=n", "--modify=n"}},
        {"RC4 128 bits", {"128", "--use-aes=n", "--print=none", "--modify=none"}},
        {"AES 128 bits", {"128", "--use-aes=y", "--print=none", "--modify=none", "--extract=n"}},
        {"AES 256 bits", {"256", "--print=low", "--modify=form"}},
    };
    const struct {
        const char* options;
        std::string qpdf;
    } runs[] = {
        {R"({"preset":"screen"})", "qpdf"},
        {R"({"preset":"lossless","fast_web_view":true})", "qpdf"},
        {R"({"preset":"lossless"})", no_qpdf},
    };
    for (const auto& m : methods) {
        const Bytes input = fixtures::qpdf_encrypt(pictures_pdf(), "", "owner secret", m.method);
        const std::string as_user = fixtures::show_encryption(input, "");
        ASSERT_NE(as_user.find("Supplied password is user password"), std::string::npos) << as_user;
        for (const auto& r : runs) {
            const auto out = compress_document(input, options(r.options), {"gs", r.qpdf});
            const std::string label = std::string(m.what) + ", " + r.options + (r.qpdf == "qpdf" ? "" : ", no qpdf");
            EXPECT_EQ(fixtures::show_encryption(out.data, ""), as_user) << label;
            EXPECT_NE(fixtures::show_encryption(out.data, "owner secret").find("Supplied password is owner password"),
                      std::string::npos)
                << label;
            EXPECT_TRUE(fixtures::qpdf_checks(out.data)) << label;
            EXPECT_EQ(out.report.features_after.pages, 3u) << label;
        }
    }
}

TEST(CompressDocument, DiagnosticsDetail) {
    CompressReport r;
    r.original_size = 1000;
    r.compressed_size = 800;
    r.log.resize(4);
    EXPECT_EQ(diagnostics_detail(r), "1000 \u2192 800 bytes, 4 steps");
}

// Walked here (a small document) and in vellumo-walk (as a large one is).
class CompressPdfWhere : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (*GetParam()) ::setenv("VELLUMO_WALK_IN_PROCESS_BYTES", GetParam(), 1);
    }
    void TearDown() override { ::unsetenv("VELLUMO_WALK_IN_PROCESS_BYTES"); }
};
INSTANTIATE_TEST_SUITE_P(HereAndInTheWorker, CompressPdfWhere, ::testing::Values("", "0"));

TEST_P(CompressPdfWhere, AnswersInTheFormOfTheRequest) {
    vellumo::testing::CommandHarness h;
    register_compress_commands(h.table);
    ASSERT_EQ(h.table.find("compress_pdf")->mode, app::RunMode::Pool);
    const Bytes input = fixtures::pages_pdf(2);

    const auto text = h.call("compress_pdf", {{"data", platform::base64_encode(fixtures::as_text(input))},
                                              {"options", {{"preset", "lossless"}}}});
    ASSERT_FALSE(text.is_error()) << text.value.dump();
    const auto decoded = platform::base64_decode(text.value["data"].get<std::string>());
    EXPECT_TRUE(fixtures::qpdf_checks(decoded));
    EXPECT_EQ(text.value["report"]["compressed_size"], decoded.size());
    EXPECT_EQ(text.value["report"]["original_size"], input.size());

    const auto bytes = h.call("compress_pdf", {{"data", Json(input)}, {"options", Json::object()}});
    ASSERT_FALSE(bytes.is_error()) << bytes.value.dump();
    const auto& ref = bytes.value["data"]["$bytes"];
    ASSERT_TRUE(ref.is_array());
    EXPECT_EQ(ref[1].get<std::size_t>(), bytes.bytes.size());
    EXPECT_EQ(bytes.value["report"]["compressed_size"], bytes.bytes.size());
    EXPECT_TRUE(fixtures::qpdf_checks(bytes.bytes));
}

// A cancel of a compression in the worker ends it with Ghostscript and
// whatever else it started; the document is left as it was.
TEST(CompressPdfCommand, ACancelInTheWorkerEndsItAndEverythingItStarted) {
    const fixtures::PrivateTmp tmp;
    ::setenv("VELLUMO_WALK_IN_PROCESS_BYTES", "0", 1);
    vellumo::testing::CommandHarness h;
    register_compress_commands(h.table);
    tools::register_tools_commands(h.table);
    const Bytes input = fixtures::pages_pdf(20'000);
    const Bytes before = input;
    auto answer = std::async(std::launch::async, [&] {
        return h.call("compress_pdf", {{"data", Json(input)}, {"options", Json::object()}, {"workId", "squeeze"}});
    });
    const auto running = [] {
        for (const auto& d : fixtures::descendants())
            if (d.second == "gs") return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::unsetenv("VELLUMO_WALK_IN_PROCESS_BYTES");
    ASSERT_TRUE(running());
    EXPECT_EQ(h.call("cancel_external_work", {{"workId", "squeeze"}}).value, true);
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    const auto r = answer.get();
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.value, "The operation was cancelled");
    EXPECT_TRUE(fixtures::descendants().empty());
    EXPECT_EQ(input, before);
}

TEST(CompressPdfCommand, Refusals) {
    vellumo::testing::CommandHarness h;
    register_compress_commands(h.table);
    const std::string frame = "invalid args `options` for command `compress_pdf`: ";
    const struct {
        const char* args;
        std::string error;
    } cases[] = {
        {R"({"data":"%%%","options":{"color_dpi":-1}})",
         frame + "invalid type: integer `-1`, expected u32 for field `color_dpi`"},
        {R"({"data":"JVBERg==","options":{"preset":"ultra"}})",
         frame + "unknown preset \"ultra\", expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`"},
        {R"({"options":{}})",
         "invalid args `data` for command `compress_pdf`: command compress_pdf missing required key data"},
        {R"({"data":"JVBERg=="})", frame + "command compress_pdf missing required key options"},
        {R"({"data":[37,80,256],"options":{}})",
         "invalid args `data` for command `compress_pdf`: invalid value: integer `256`, expected u8"},
        {R"({"data":"JVBERg\n==","options":{}})", "Failed to decode data: Invalid symbol 10, offset 6."},
        {R"({"data":"","options":{}})", "Could not read the PDF: "},
    };
    for (const auto& c : cases) {
        const auto r = h.call_raw("compress_pdf", c.args);
        ASSERT_TRUE(r.is_error()) << c.args;
        // A document that cannot be read answers the catalogue's key with its English text.
        const bool unreadable = r.value.is_object();
        if (unreadable) EXPECT_EQ(r.value.value("key", ""), "batch.notReadable") << c.args;
        const std::string text = unreadable ? r.value.value("message", "") : r.value.get<std::string>();
        EXPECT_EQ(text.substr(0, c.error.size()), c.error) << c.args;
        EXPECT_EQ(unreadable, c.error == "Could not read the PDF: ") << c.args;
    }
}

TEST(CompressDocument, HostileStructuresEnd) {
    // A comment whose pop-up names it back, a chain of 5000 replies, an outline
    // that loops and one nested 300 deep, a name tree whose kid is its root,
    // and an entry nested 400 arrays deep.
    std::vector<std::string> objs{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /Names << /EmbeddedFiles 9 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R] >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 5 0 R /IRT 11 0 R /Deep " + std::string(400, '[') +
            "1" + std::string(400, ']') + " >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] /Parent 4 0 R >>",
        "<< /First 7 0 R >>",
        "<< /Next 8 0 R /First 10 0 R >>",
        "<< /Next 7 0 R >>",
        "<< /Kids [9 0 R] /Names [(a) 1] >>",
        "",  // the deep outline's first item, filled below
    };
    // Objects 10 .. 309: the nested outline items; 310 .. : the replies.
    const int depth = 300, replies = 5000;
    objs.pop_back();
    for (int i = 0; i < depth; ++i)
        objs.push_back(i + 1 < depth ? "<< /First " + std::to_string(11 + i) + " 0 R >>" : "<< >>");
    // Object 11 is an outline item and also the head of the reply chain: the
    // chain starts at 310.
    objs[3] = "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 5 0 R /IRT 310 0 R /Deep " +
              std::string(400, '[') + "1" + std::string(400, ']') + " >>";
    for (int i = 0; i < replies; ++i)
        objs.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /IRT " +
                       std::to_string(i + 1 < replies ? 311 + i : 310) + " 0 R >>");
    const Bytes input = raw_pdf(objs);
    const auto features = count_document_features(Document::load(input));
    EXPECT_EQ(features.bookmarks, 2u + 64u);  // the first 65 levels: two items on the first
    EXPECT_EQ(features.attachments, 1u);

    const auto kept = compress_document(input, options(R"({"preset":"lossless","merge_layers":true})"), real_tools());
    EXPECT_TRUE(fixtures::qpdf_checks(kept.data));
    EXPECT_EQ(kept.report.features_after.comments, 1u);
    const auto flat = compress_document(
        input,
        options(R"({"preset":"lossless","flatten_comments":true,"remove_attachments":true,"remove_scripts":true})"),
        real_tools());
    EXPECT_TRUE(fixtures::qpdf_checks(flat.data));
    EXPECT_EQ(flat.report.features_after.comments, 0u);
}

TEST(CompressDocument, ProgramsThatHangAreCutShort) {
    fixtures::Scratch s;
    const auto sleeper = fixtures::fake_program(s.dir, "sleeper", "sleep 600");
    ToolPaths gs_hangs{sleeper, "qpdf", std::chrono::milliseconds(1000), std::chrono::minutes(1)};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(pictures_pdf(), "{}", gs_hangs),
              "Compression failed: Ghostscript did not finish within 1 seconds");
    // qpdf past its time-out: the library's rewrite answers.
    ToolPaths qpdf_hangs{"gs", sleeper, std::chrono::minutes(1), std::chrono::milliseconds(1000)};
    const auto out = compress_document(pictures_pdf(), options(R"({"preset":"lossless"})"), qpdf_hangs);
    EXPECT_EQ(codes(out.report), "merged_duplicates=2 structure_skipped ");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300)) << "both ended at their time-outs";
}

// What drawing costs is measured before Ghostscript starts: a document that
// would keep it busy for long is refused at once (Ghostscript is never run:
// it is missing here), one within the limits goes on.
TEST(CompressDocument, CostlyDrawingIsRefusedBeforeGhostscript) {
    fixtures::PrivateTmp tmp;
    std::string chain;  // 70 forms, each drawing the next once
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                                  "/Resources << /XObject << /F 5 0 R >> >> >>",
                                  fixtures::stream("", "/F Do")};
    for (int i = 0; i < 70; ++i)
        objs.push_back(fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F " +
                                            std::to_string(6 + i) + " 0 R >> >>",
                                        i == 69 ? "0 0 1 1 re f" : "/F Do"));
    const Bytes deep_forms = fixtures::make_pdf(objs);
    // A form that draws itself, and saves in a string, a comment and an inline image that are not operations.
    const Bytes looping = fixtures::make_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /F 5 0 R >> "
         ">> >>",
         fixtures::stream("", "(q q q) Tj % q q q\nBI /W 1 /H 1 /BPC 8 /CS /G ID qqqq EI /F Do"),
         fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F 5 0 R >> >>",
                          "q /F Do Q")});
    const struct {
        const char* what;
        Bytes doc;
        const char* text;
    } cases[] = {
        {"fan-out", fixtures::fan_out_pdf(30),
         "Compression refused: the pages draw their forms more than 5000000 times (forms within forms)"},
        {"nesting", fixtures::nested_saves_pdf(20000),
         "Compression refused: the graphics state is saved more than 10000 times over"},
        {"deep forms", deep_forms, "Compression refused: forms are drawn within forms more than 64 levels deep"},
        {"within the limits", fixtures::fan_out_pdf(16), "Failed to run Ghostscript: No such file or directory"},
        {"looping", looping, "Failed to run Ghostscript: No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.doc, "{}", {"/nonexistent/gs", "qpdf"}), c.text) << c.what;
    }
    const auto figures = pdf::drawing_cost(pdf::Document::load(looping));
    EXPECT_EQ(figures.saved_states, 1u);
    EXPECT_EQ(figures.form_drawings, 2u);  // the form, and once more within itself, not followed
    EXPECT_EQ(figures.operations, 6u);     // Tj, BI, Do; the form's q, Do and Q
    EXPECT_EQ(pdf::drawing_cost(pdf::Document::load(fixtures::fan_out_pdf(16))).form_drawings, 65535u);
}

// A Ghostscript that outlives the stage's time limit is ended with everything
// it started, with a clear error.
TEST(CompressDocument, GhostscriptEndsAtTheTimeLimit) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    const auto marker = s.dir / "late";
    ToolPaths tools{fixtures::fake_program(s.dir, "gs", "(sleep 3; touch '" + marker.string() + "') & sleep 60"),
                    "qpdf"};
    tools.ghostscript_timeout = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(fixtures::pages_pdf(1), "{}", tools),
              "Compression failed: Ghostscript did not finish within 1 seconds");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << "ended at its time-out";
    EXPECT_EQ(tmp.leftovers(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The page's Cancel: cancel_external_work with the request's workId ends its
// Ghostscript at once, and the request fails as cancelled.
TEST(CompressPdfCommand, CancelEndsTheGhostscriptStage) {
    fixtures::PrivateTmp tmp;
    vellumo::testing::CommandHarness h;
    register_compress_commands(h.table);
    tools::register_tools_commands(h.table);
    EXPECT_EQ(h.table.find("cancel_external_work")->mode, app::RunMode::AtOnce);
    const Bytes input = fixtures::fan_out_pdf(20);  // within the limits, but Ghostscript's work for half a minute
    const auto start = std::chrono::steady_clock::now();
    auto reply = std::async(std::launch::async, [&] {
        return h.call("compress_pdf", {{"data", Json(input)}, {"options", Json::object()}, {"workId", "dialog-7"}});
    });
    // Wait until Ghostscript runs.
    while (fixtures::ghostscripts_left() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(300))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto cancelled = h.call("cancel_external_work", {{"workId", "dialog-7"}});
    EXPECT_EQ(cancelled.value, Json(true));
    const auto r = reply.get();
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.value, Json("The operation was cancelled"));
    EXPECT_EQ(fixtures::ghostscripts_left(), 0u);
    EXPECT_EQ(tmp.leftovers(), 0u);
    // Nothing of that name runs any more; a name the page could not have sent is refused.
    EXPECT_EQ(h.call("cancel_external_work", {{"workId", "dialog-7"}}).value, Json(false));
    EXPECT_TRUE(h.call("cancel_external_work", {{"workId", "../x"}}).is_error());
    EXPECT_TRUE(
        h.call("compress_pdf", {{"data", Json(input)}, {"options", Json::object()}, {"workId", ""}}).is_error());
}

// Ghostscript's scratch files (gs_*) go into the program's own work folder,
// not loose into TMPDIR: a Ghostscript killed with the program leaves them
// where the next start removes them. The stand-in writes one and fails.
TEST(CompressDocument, GhostscriptScratchFilesStayInTheWorkFolder) {
    fixtures::Scratch s;  // made before TMPDIR is pointed at the test's own folder
    fixtures::PrivateTmp tmp;
    const auto gs = fixtures::fake_program(s.dir, "gs", "echo scratch > \"$TMPDIR/gs_left\"; echo killed >&2; exit 1");
    EXPECT_EQ(error_of(pictures_pdf(), "{}", {gs, "qpdf"}), "Compression failed: killed\n");
    std::vector<std::string> loose;
    for (const auto& e : std::filesystem::directory_iterator(tmp.scratch.dir))
        loose.push_back(e.path().filename().string());
    EXPECT_TRUE(loose.empty()) << loose.front();
}

// An RC4 document (V 2, R 3) whose encryption dictionary lacks /Length: qpdf
// reads its page, but the copy it writes with that encryption is unreadable
// (no pages, streams that do not inflate). The copy is read back before it is
// answered, and one without the input's pages is refused. Made by qpdf in QDF
// mode, /Length taken out, and fix-qdf.
TEST(CompressDocument, ACopyWithoutTheInputsPagesIsRefused) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    const auto plain = pictures_pdf();
    s.write("plain.pdf", plain);
    const auto qdf = fixtures::run(
        "qpdf", {"--qdf", "--object-streams=disable", "--allow-weak-crypto", "--encrypt", "", "owner", "128",
                 "--use-aes=n", "--", (s.dir / "plain.pdf").string(), (s.dir / "qdf.pdf").string()});
    ASSERT_EQ(qdf.exit_status, 0) << qdf.err;
    std::string text = fixtures::as_text(s.read("qdf.pdf"));
    const auto at = text.find("/Filter /Standard /Length 128 ");
    ASSERT_NE(at, std::string::npos);
    text.erase(at + 18, 12);
    s.write("nolength.pdf", fixtures::as_bytes(text));
    const auto fixed = fixtures::run("fix-qdf", {(s.dir / "nolength.pdf").string()});
    ASSERT_EQ(fixed.exit_status, 0) << fixed.err;
    const Bytes input = fixtures::as_bytes(fixed.out);
    s.write("input.pdf", input);
    const auto pages = fixtures::run("qpdf", {"--show-npages", (s.dir / "input.pdf").string()});
    ASSERT_EQ(pages.out, "3\n") << "qpdf reads the input's pages";

    for (const char* json : {"{}", R"({"preset":"lossless"})"}) {
        std::string said;
        try {
            const auto out = compress_document(input, options(json), real_tools());
            s.write("out.pdf", out.data);
            said = "answered a copy of " + fixtures::run("qpdf", {"--show-npages", (s.dir / "out.pdf").string()}).out +
                   " pages";
        } catch (const app::CommandError& e) {
            said = e.what();
        }
        EXPECT_EQ(said, "Compression failed: the compressed document has 0 pages instead of 3") << json;
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// A page libqpdf reads as null (its dictionary holds an array 50,000 deep,
// which poppler draws) is refused rather than answered blank.
TEST(CompressDocument, APageThatCannotBeReadIsRefused) {
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    const Bytes doc =
        fixtures::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Deep " + deep + " >>",
                           fixtures::stream("", "0 0 1 rg 20 20 100 100 re f")});
    for (const char* json : {"{}", R"({"preset":"lossless"})"})
        EXPECT_EQ(error_of(doc, json, real_tools()),
                  "Compression refused: page 1 could not be read (it is damaged or nested too deeply), so a copy "
                  "would lose it")
            << json;
}
