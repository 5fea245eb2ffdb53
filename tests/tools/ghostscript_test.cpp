/*
 * Drives the PDF/A conversion through Ghostscript from its argument list to the reply record. Most
 * tests pass a document to ghostscript_to_pdfa and compare either the CommandError text caught by
 * error_of or the facts that qpdf reads back out of the converted file. Tests that may touch the
 * disk first make a PrivateTmp, which points TMPDIR at a folder of their own, and end by checking
 * that nothing is left in it. Real conversions need gs and qpdf installed; refusals and failures
 * are provoked with missing paths, a script in place of gs, damaged documents and small limits.
 */
#include "tools/ghostscript.hpp"

#include "app/reply.hpp"
#include "pdf/fixtures.hpp"
#include "platform/base64.hpp"
#include "tools/fake_program.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::tools;

namespace {

// Turns a thrown CommandError into its text so that a test can compare it in one line. A call that
// succeeds gives "<no error>", which fails the comparison readably; an exception of another type
// passes through and fails the test by itself.
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const app::CommandError& e) {
        return e.what();
    }
    return "<no error>";
}

// The catalog's output intent and the XMP packet of a converted document, read by qpdf.
struct PdfaFacts {
    std::string version;
    std::string xmp;
    // Stays false unless the profile is a stream with three colour components and some data, so an
    // intent naming an empty or non-RGB profile does not count.
    bool intent_with_profile = false;
    std::string subtype;
};

PdfaFacts facts_of(const Bytes& doc) {
    // Inline data puts each stream into the JSON as Base64, and the generalized level undoes
    // filters such as Flate first, so the XMP packet can be searched as plain text.
    const auto j = fixtures::qpdf_json(doc, {"--json-stream-data=inline", "--decode-level=generalized"});
    const auto& objs = j["qpdf"][1];
    PdfaFacts f;
    f.version = j["qpdf"][0]["pdfversion"];
    // Follows an indirect reference: "5 0 R" is looked up under the key "obj:5 0 R". The result is
    // still wrapped, with a dictionary under "value" and a stream under "stream", so callers
    // unwrap it themselves.
    auto value = [&](const nlohmann::json& ref) -> nlohmann::json { return objs["obj:" + ref.get<std::string>()]; };
    for (const auto& [key, obj] : objs.items()) {
        // Stream objects have no "value", and a value may be an array or a number, on which the
        // lookup of /Type would throw; hence the order of the three checks.
        if (!obj.contains("value") || !obj["value"].is_object() || obj["value"].value("/Type", "") != "/Catalog")
            continue;
        const auto& cat = obj["value"];
        const auto meta = value(cat["/Metadata"]);
        const auto bytes = platform::base64_decode(meta["stream"]["data"].get<std::string>());
        f.xmp.assign(bytes.begin(), bytes.end());
        const auto intent = value(cat["/OutputIntents"][0])["value"];
        f.subtype = intent.value("/S", "");
        const auto profile = value(intent["/DestOutputProfile"]);
        f.intent_with_profile = profile.contains("stream") && profile["stream"]["dict"]["/N"] == 3 &&
                                !profile["stream"]["data"].get<std::string>().empty();
    }
    return f;
}

}  // namespace

TEST(Pdfa, LevelsThatAreRefusedBeforeGhostscriptRuns) {
    fixtures::PrivateTmp tmp;
    // A missing program would say "Failed to run Ghostscript": these never get that far.
    const struct {
        const char* level;
        const char* text;
    } cases[] = {
        {"2B", "Invalid PDF/A conformance level: 2B. Use: 1b, 2b, 3b, 1a, 2a, or 3a"},
        {"2u", "Invalid PDF/A conformance level: 2u. Use: 1b, 2b, 3b, 1a, 2a, or 3a"},
        {"4b", "Invalid PDF/A conformance level: 4b. Use: 1b, 2b, 3b, 1a, 2a, or 3a"},
        {"2bb", "Invalid PDF/A conformance level: 2bb. Use: 1b, 2b, 3b, 1a, 2a, or 3a"},
        {"", "Invalid PDF/A conformance level: . Use: 1b, 2b, 3b, 1a, 2a, or 3a"},
        {"2a", "PDF/A level 2a needs a tagged, accessible document, which Ghostscript cannot make. Use: 1b, 2b, or 3b"},
        {"3a", "PDF/A level 3a needs a tagged, accessible document, which Ghostscript cannot make. Use: 1b, 2b, or 3b"},
    };
    // The three bytes are no PDF either, so getting the level's message also shows that the level
    // is judged before the document is.
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] {
                      ghostscript_to_pdfa("/nonexistent/gs", c.level, Bytes{1, 2, 3}, 3);
                  }),
                  c.text)
            << c.level;
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Pdfa, MissingGhostscript) {
    fixtures::PrivateTmp tmp;
    // The document is a readable one here, so the failure can come only from starting the program;
    // the end of the text is the system's message for a missing file.
    EXPECT_EQ(error_of([&] { ghostscript_to_pdfa("/nonexistent/gs", "2b", fixtures::pages_pdf(1), 3); }),
              "Failed to run Ghostscript: No such file or directory");
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Pdfa, ArgumentsAreSafeAndFitThePart) {
    // Ghostscript reads a percent sign in the output name as the start of a page number format, so
    // the folder "100%" has to reach it as "100%%".
    const auto a1 = pdfa_arguments(1, "/icc/srgb.icc", "/tmp/100%/out.pdf", "/d.ps", "/in.pdf");
    const std::vector<std::string> expected{"-dPDFA=1",
                                            "-dBATCH",
                                            "-dNOPAUSE",
                                            "-dQUIET",
                                            "-dNOOUTERSAVE",
                                            "-dSAFER",
                                            "--permit-file-read=/icc/srgb.icc",
                                            "-sDEVICE=pdfwrite",
                                            "-dPDFACompatibilityPolicy=1",
                                            "-sColorConversionStrategy=RGB",
                                            "-dCompatibilityLevel=1.4",
                                            "-sOutputFile=/tmp/100%%/out.pdf",
                                            "/d.ps",
                                            "/in.pdf"};
    // The whole list is compared because order matters: options act on the files after them, and
    // the definition file has to run before the document.
    EXPECT_EQ(a1, expected);
    // Index 10 is the compatibility level, as in the list above: part 1 gives 1.4 and part 3 gives
    // 1.7. Adding an argument before it shifts this index.
    EXPECT_EQ(pdfa_arguments(3, "p", "o", "d", "i")[10], "-dCompatibilityLevel=1.7");
    // The path sits inside a PostScript string, where parentheses and backslashes have a meaning,
    // so /a(b)\c.icc must be written /a\(b\)\\c.icc.
    EXPECT_NE(pdfa_definition("/a(b)\\c.icc").find("/ICCProfile (/a\\(b\\)\\\\c.icc) def"), std::string::npos);
    EXPECT_FALSE(srgb_profile().empty());
}

TEST(Pdfa, RealConversionsCarryTheirConformance) {
    fixtures::PrivateTmp tmp;
    const Bytes doc = fixtures::pages_pdf(2);
    for (const auto& [level, part, label, version] :
         {std::tuple{"1b", "1", "PDF/A-1B", "1.4"}, {"2b", "2", "PDF/A-2B", "1.7"}, {"3b", "3", "PDF/A-3B", "1.7"}}) {
        // 1000 is deliberately not the document's size: the original size is reported as the
        // caller gave it, while the converted size is measured from the result.
        const PdfaResult r = ghostscript_to_pdfa("gs", level, doc, 1000);
        EXPECT_EQ(r.original_size, 1000u);
        EXPECT_EQ(r.converted_size, r.data.size());
        EXPECT_EQ(r.conformance, label);
        EXPECT_TRUE(fixtures::qpdf_checks(r.data));
        const PdfaFacts f = facts_of(r.data);
        EXPECT_EQ(f.version, version) << level;
        EXPECT_NE(f.xmp.find(std::string("pdfaid:part='") + part + "'"), std::string::npos) << f.xmp;
        EXPECT_NE(f.xmp.find("pdfaid:conformance='B'"), std::string::npos) << f.xmp;
        EXPECT_EQ(f.subtype, "/GTS_PDFA1");
        EXPECT_TRUE(f.intent_with_profile) << level;
        // The two pages differ in width, so this shows that both survive and keep their order.
        EXPECT_EQ(fixtures::page_widths(r.data), (std::vector<int>{101, 102}));
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Pdfa, GhostscriptRefusal) {
    fixtures::PrivateTmp tmp;
    const auto text = error_of([&] { ghostscript_to_pdfa("gs", "2b", fixtures::as_bytes("not a pdf at all"), 16); });
    // A search backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(text.rfind("PDF/A conversion failed: ", 0), 0u) << text;
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Ghostscript makes a blank page of what it cannot read and exits with 0: what
// every other command refuses, and what Ghostscript reports an error on, gets
// a clear error instead of a copy.
TEST(Pdfa, UnreadableDocumentsAreRefusedNotAnsweredBlank) {
    fixtures::PrivateTmp tmp;
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>";
    const std::string blue = fixtures::stream("", "0 0 1 rg 10 10 50 50 re f");
    // Zeros after the header: a smaller stand-in for a gigabyte of them.
    fixtures::Bytes zeros = fixtures::as_bytes("%PDF-1.7\n");
    // 16 shifted left by 20 is 16,777,216 zero bytes, or 16 MiB.
    zeros.resize(zeros.size() + (std::size_t{16} << 20), 0);
    const struct {
        const char* what;
        fixtures::Bytes doc;
        std::string starts;  // the error's beginning
        std::string holds;   // and a part of it
    } cases[] = {
        {"an encryption revision of 2^31-1",
         fixtures::raw_pdf(
             {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, blue,
              "<< /Filter /Standard /V 1 /R 2147483647 /O <" + std::string(64, '0') + "> /U <" + std::string(64, '0') +
                  "> /P -4 >>"},
             "/Root 1 0 R /Encrypt 5 0 R /ID [<00112233445566778899aabbccddeeff> "
             "<00112233445566778899aabbccddeeff>]"),
         "PDF/A conversion failed: the document could not be read: the file (encryption dictionary", "R = 2147483647"},
        {"a header followed by zeros", zeros,
         "PDF/A conversion failed: the document could not be read: the file: ", "unable to find trailer"},
        {"a page whose content cannot be decoded",
         fixtures::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                            page, blue, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R >>",
                            fixtures::stream("/Filter /FlateDecode", "not deflated at all")}),
         "PDF/A conversion failed: ", "**** Error"},
    };
    // The first two documents fail as unreadable files, the third on an error Ghostscript prints
    // while drawing its second page; the first page there is sound, so one bad page is enough to
    // refuse the whole document.
    for (const auto& c : cases) {
        const auto text = error_of([&] { ghostscript_to_pdfa("gs", "2b", c.doc, c.doc.size()); });
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.holds), std::string::npos) << c.what << ": " << text;
    }
    // A document qpdf cannot read is told in the window's words (by the catalogue's key).
    try {
        // Converted again because error_of keeps just the text, and the key is in the error's
        // value.
        ghostscript_to_pdfa("gs", "2b", zeros, zeros.size());
        ADD_FAILURE() << "converted";
    } catch (const app::CommandError& e) {
        EXPECT_EQ(e.value().value("key", ""), "batch.notReadable") << e.value().dump();
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Ghostscript's scratch files go into the program's own work folder (see
// the same test of the compression).
TEST(Pdfa, GhostscriptScratchFilesStayInTheWorkFolder) {
    fixtures::Scratch s;  // made before TMPDIR is pointed at the test's own folder
    fixtures::PrivateTmp tmp;
    // The script leaves a file in whatever TMPDIR it is given and then fails. Were it given the
    // test's own folder, gs_left would be found there below.
    const auto gs = fixtures::fake_program(s.dir, "gs", "echo scratch > \"$TMPDIR/gs_left\"; exit 1");
    const Bytes doc =
        fixtures::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
    const auto text = error_of([&] { ghostscript_to_pdfa(gs, "2b", doc, doc.size()); });
    EXPECT_EQ(text.rfind("PDF/A conversion failed", 0), 0u) << text;
    EXPECT_FALSE(std::filesystem::exists(tmp.scratch.dir / "gs_left"));
    // Reports each leftover by its path, which tells more than a count would.
    for (const auto& e : std::filesystem::directory_iterator(tmp.scratch.dir)) ADD_FAILURE() << e.path();
}

TEST(Pdfa, ReplyRecord) {
    const app::Reply r = pdfa_reply({{1, 2, 3}, 1000, 3, "PDF/A-2B"});
    // The record holds a reference into the reply's bytes instead of the data itself: [0,3] covers
    // the three bytes checked next.
    EXPECT_EQ(r.value.dump(),
              R"({"data":{"$bytes":[0,3]},"original_size":1000,"converted_size":3,"conformance":"PDF/A-2B"})");
    EXPECT_EQ(r.bytes, (Bytes{1, 2, 3}));
}

// Hostile documents end within the stage's limits with a clear error, and
// leave no Ghostscript and no work files behind (the limits made small, so
// the test is quick: the real ones are 10 minutes and 2 GiB).
TEST(Pdfa, HostileDocumentsEndWithinTheLimits) {
    fixtures::PrivateTmp tmp;
    using namespace std::chrono_literals;
    // Each case is meant to meet one limit: the first two have the normal memory and 3 seconds,
    // the last a tiny document with 60 seconds but 16 MiB, so that memory runs out first.
    const struct {
        const char* what;
        Bytes doc;
        std::chrono::milliseconds timeout;
        std::uint64_t memory;
        const char* text;
    } cases[] = {
        {"fan-out", fixtures::fan_out_pdf(30), 3s, kGhostscriptMemory,
         "PDF/A conversion failed: Ghostscript did not finish within 3 seconds"},
        {"nesting", fixtures::nested_saves_pdf(200000), 3s, kGhostscriptMemory,
         "PDF/A conversion failed: Ghostscript did not finish within 3 seconds"},
        {"memory", fixtures::nested_saves_pdf(10), 60s, 16ull << 20,
         "PDF/A conversion failed: Ghostscript ran out of memory (limit 16 MiB)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { ghostscript_to_pdfa("gs", "2b", c.doc, c.doc.size(), c.timeout, c.memory); }), c.text)
            << c.what;
        // Checked inside the loop, so that a process or file left behind is blamed on the case
        // that left it.
        EXPECT_EQ(fixtures::ghostscripts_left(), 0u) << c.what;
        EXPECT_EQ(tmp.leftovers(), 0u) << c.what;
    }
}
