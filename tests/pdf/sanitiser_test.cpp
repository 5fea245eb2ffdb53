#include "pdf/sanitiser.hpp"

#include "pdf/document.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace vellumo::pdf;
using fixtures::stream;

namespace {

// Every kind of active content the sanitiser removes, beside what it keeps.
Bytes active_document() {
    return fixtures::make_pdf(
        {
            /* 1 */ "<< /Type /Catalog /Pages 2 0 R /OpenAction << /S /JavaScript /JS (app.alert(1)) >> "
                    "/AA << /WC << /S /JavaScript /JS (close()) >> >> "
                    "/AcroForm << /Fields [6 0 R] /XFA [(template) 7 0 R] >> "
                    "/Names << /JavaScript << /Names [(s) 8 0 R] >> /Dests << /Names [(chapter) [3 0 R /Fit]] >> "
                    "/EmbeddedFiles << /Names [(evil.exe) 9 0 R (vellumo_img_a1) 10 0 R] >> >> "
                    "/Outlines 12 0 R >>",
            /* 2 */ "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            /* 3 */
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
            "/AA << /O << /S /Launch /F (calc.exe) >> >> /Annots [5 0 R 6 0 R 14 0 R] >>",
            /* 4 */ stream("/AA << /O 8 0 R >>", "1 0 0 rg 20 20 100 100 re f"),
            /* 5 */
            "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A << /S /URI /URI (https://example.invalid/) "
            "/Next [<< /S /JavaScript /JS (x()) >> << /S /GoTo /D [3 0 R /Fit] >>] >> "
            "/AA << /E << /S /JavaScript /JS (y()) >> >> >>",
            /* 6 */
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [60 60 90 90] /P 3 0 R "
            "/A << /S /SubmitForm /F (https://example.invalid/) >> "
            "/AA << /K << /S /JavaScript /JS (AFNumber_Keystroke(2)) >> >> >>",
            /* 7 */ stream("", "<template><script>x</script></template>"),
            /* 8 */ "<< /S /JavaScript /JS (named()) >>",
            /* 9 */ "<< /Type /Filespec /F (evil.exe) /EF << /F 11 0 R >> >>",
            /* 10 */ "<< /Type /Filespec /F (vellumo_img_a1) /EF << /F 18 0 R >> >>",
            /* 11 */ stream("/Type /EmbeddedFile", "bytes"),
            /* 12 */ "<< /Type /Outlines /First 13 0 R /Last 13 0 R /Count 1 >>",
            /* 13 */ "<< /Title (Run) /Parent 12 0 R /A << /S /Launch /F (cmd) >> >>",
            /* 14 */ "<< /Type /Annot /Subtype /Link /Rect [100 100 150 150] /Dest (chapter) /A 16 0 R >>",
            /* 15 */ "<< /Keywords (Vellumo_Annotations:{\"1\":[{\"id\":\"a1\",\"type\":\"image\"}]}) >>",
            /* 16 */ "<< /S /ImportData /F (data.fdf) >>",
            /* 17 */ "<< /Type /JavaScript /Whatever 1 >>",
            /* 18 */ stream("/Type /EmbeddedFile /Subtype /image#2Fpng", "PNG"),
        },
        "/Info 15 0 R");
}

}  // namespace

TEST(Sanitiser, RemovesActiveContentAndKeepsTheRest) {
    const Bytes before = active_document();
    const SecurityReport found = scan_document_security(before);
    EXPECT_FALSE(found.is_safe);

    const Sanitised s = strip_active_content(before);
    EXPECT_TRUE(fixtures::qpdf_checks(s.data));
    EXPECT_EQ(to_json(s.remaining.value()).dump(),
              R"({"is_safe":true,"risk_level":"none","threats":[],"summary":"No active content found"})");
    EXPECT_EQ(to_json(scan_document_security(s.data)), to_json(s.remaining.value()));
    EXPECT_EQ(fixtures::render(s.data), fixtures::render(before));

    const Document d = Document::load(s.data);
    const Object cat = d.catalog();
    for (const char* gone : {"OpenAction", "AA"}) EXPECT_FALSE(cat.has(gone)) << gone;
    EXPECT_FALSE(cat.get("AcroForm").has("XFA"));  // also when written inside the catalog
    EXPECT_EQ(cat.get("AcroForm").get("Fields").size(), 1u);
    // Named destinations and the program's own picture stay; scripts and other files go.
    const Object names = cat.get("Names");
    EXPECT_FALSE(names.has("JavaScript"));
    EXPECT_EQ(name_tree_entries(names.get("Dests")).size(), 1u);
    const auto files = name_tree_entries(names.get("EmbeddedFiles"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "vellumo_img_a1");

    const Object page = d.pages().at(0);
    EXPECT_FALSE(page.has("AA"));
    EXPECT_FALSE(page.get("Contents").has("AA"));  // a stream's dictionary
    const auto annots = page.get("Annots").items();
    ASSERT_EQ(annots.size(), 3u);
    // The link keeps its web address and its page jump; the script in its chain goes.
    const Object link = annots[0].get("A");
    EXPECT_TRUE(link.get("S").is_name("URI"));
    ASSERT_EQ(link.get("Next").size(), 1u);
    EXPECT_TRUE(link.get("Next").at(0).get("S").is_name("GoTo"));
    EXPECT_FALSE(annots[0].has("AA"));
    EXPECT_FALSE(annots[1].has("A"));
    EXPECT_FALSE(annots[1].has("AA"));
    EXPECT_FALSE(annots[2].has("A"));
    EXPECT_TRUE(annots[2].has("Dest"));
    // The outline item stays without its action.
    const Object item = cat.get("Outlines").get("First");
    EXPECT_EQ(item.get("Title").text(), "Run");
    EXPECT_FALSE(item.has("A"));
}

TEST(Sanitiser, ADocumentWithoutActiveContentKeepsItsPages) {
    const Bytes plain = fixtures::pages_pdf(3);
    const Sanitised s = strip_active_content(plain);
    EXPECT_TRUE(fixtures::qpdf_checks(s.data));
    EXPECT_EQ(fixtures::page_widths(s.data), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(fixtures::render(s.data), fixtures::render(plain));
    EXPECT_EQ(s.remaining->risk_level, "none");
}

TEST(Sanitiser, TheCatalogIsTheTrailersRoot) {
    // A decoy dictionary typed Catalog comes first; the real one is the Root.
    const Bytes d = fixtures::make_pdf({"<< /Type /Catalog /Pages 3 0 R /OpenAction << /S /Launch /F (x) >> >>",
                                        "<< /Type /Catalog /Pages 3 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const Sanitised s = strip_active_content(d);
    EXPECT_FALSE(Document::load(s.data).catalog().has("OpenAction"));
}

TEST(Sanitiser, Failures) {
    EXPECT_TRUE(fixtures::starts_with(fixtures::error_of([] { strip_active_content({}); }), "Failed to load PDF: "));
    EXPECT_TRUE(fixtures::starts_with(fixtures::error_of([] { strip_active_content(fixtures::as_bytes("%PDF-junk")); }),
                                      "Failed to load PDF: "));
}

// Attachments the warning named go with the sanitising: a file attachment
// annotation leaves its page and loses its file; what could not be removed
// (here an attachment annotation kept as a form field) is reported.
TEST(Sanitiser, FileAttachmentsAreRemovedAndWhatRemainsIsReported) {
    const Bytes made = fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 6 0 R] >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 20 20] /FS 5 0 R >>",
        "<< /Type /Filespec /F (evil.exe) /EF << /F 8 0 R >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [30 30 60 60] /A << /S /URI /URI (https://example.invalid/) >> >>",
        "<< /Type /Annot /Subtype /FileAttachment /T (kept) /Rect [0 0 20 20] /FS 5 0 R >>",
        stream("/Type /EmbeddedFile", "MZ"),
    });
    EXPECT_EQ(scan_document_security(made).threats.at(0).code, "embedded_files");

    const Sanitised s = strip_active_content(made);
    const Document d = Document::load(s.data);
    const auto annots = d.pages().at(0).get("Annots").items();
    ASSERT_EQ(annots.size(), 1u);
    EXPECT_TRUE(annots[0].get("Subtype").is_name("Link"));
    for (const auto& object : d.objects()) EXPECT_FALSE(object.has("FS")) << object.describe();

    // The field is not the sanitiser's to remove: the scan of the result says it is there.
    ASSERT_TRUE(s.remaining.has_value());
    EXPECT_EQ(s.remaining->threats.at(0).code, "embedded_files");
    const vellumo::app::Reply reply = to_reply(s);
    EXPECT_EQ(reply.value["data"], (vellumo::app::Json{{"$bytes", {0, s.data.size()}}}));
    EXPECT_EQ(reply.value["remaining"], to_json(*s.remaining));
    EXPECT_TRUE(reply.value["unchecked"].is_null());
    EXPECT_EQ(reply.bytes, s.data);
}

// A document whose pages cannot be read is refused: a copy without them
// (libqpdf writes an empty catalog in place of an unreadable one) would
// answer success with nothing in it.
TEST(Sanitiser, ADocumentWhosePagesCannotBeReadIsRefused) {
    const struct {
        const char* name;
        Bytes doc;
        std::string error;
    } cases[] = {
        {"a Root that is no dictionary",
         fixtures::raw_pdf({"42", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /AA 4 0 R >>",
                            "<< /O << /S /JavaScript /JS (app.alert(1)) >> >>"}),
         "The pages of this document cannot be read, so it cannot be sanitized: "},
        {"a page tree nested too deep", fixtures::deep_page_tree_pdf(5000),
         "The pages of this document cannot be read, so it cannot be sanitized: the page tree is nested deeper "
         "than 1000 levels"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(scan_document_security(c.doc), vellumo::app::CommandError) << c.name;
        EXPECT_TRUE(fixtures::starts_with(fixtures::error_of([&] { strip_active_content(c.doc); }), c.error))
            << c.name << ": " << fixtures::error_of([&] { strip_active_content(c.doc); });
    }
    // A document that has no pages to begin with is sanitised as before.
    const Bytes empty = fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R /OpenAction << /S /Launch /F (x) >> >>",
                                            "<< /Type /Pages /Kids [] /Count 0 >>"});
    EXPECT_FALSE(Document::load(strip_active_content(empty).data).catalog().has("OpenAction"));
}

// Associated files (AF arrays of the catalog, pages and annotations), the way
// PDF/A-3 invoices and TeX-made files carry their attachments, often with no
// name tree: the scan counts them and the sanitiser removes them.
TEST(Sanitiser, AssociatedFilesAreFoundAndRemoved) {
    fixtures::Scratch s;
    // Ghostscript's pdfmarks, as invoice tools use them: the invoice's XML as a
    // stored file, listed in the catalog's and the page's AF and nowhere else.
    std::ofstream(s.dir / "in.ps")
        << "[ /_objdef {xml} /type /stream /OBJ pdfmark\n"
           "[ {xml} << /Type /EmbeddedFile /Subtype (text/xml) cvn >> /PUT pdfmark\n"
           "[ {xml} (<Invoice>Moriarty Holdings</Invoice>) /PUT pdfmark\n"
           "[ /_objdef {fs} /type /dict /OBJ pdfmark\n"
           "[ {fs} << /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /AFRelationship /Alternative "
           "/EF << /F {xml} /UF {xml} >> >> /PUT pdfmark\n"
           "[ {Catalog} << /AF [ {fs} ] >> /PUT pdfmark\n"
           "[ {ThisPage} << /AF [ {fs} ] >> /PUT pdfmark\n"
           "/Helvetica findfont 20 scalefont setfont 20 300 moveto (Invoice) show showpage\n";
    const auto r = fixtures::run("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                        "-sOutputFile=" + (s.dir / "gs.pdf").string(), (s.dir / "in.ps").string()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Bytes invoice = s.read("gs.pdf");
    ASSERT_NE(fixtures::as_text(fixtures::qdf(invoice)).find("Moriarty Holdings"), std::string::npos);
    // An annotation carrying its own associated file, as a TeX package writes it (direct in the array).
    const Bytes annotated = fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [<< /Type /Annot /Subtype /Square "
        "/Rect [0 0 20 20] /AF [<< /Type /Filespec /F (data.csv) /EF << /F 4 0 R >> >>] >>] >>",
        stream("/Type /EmbeddedFile", "Moriarty Holdings,42"),
    });
    for (const Bytes& doc : {invoice, annotated}) {
        const SecurityReport found = scan_document_security(doc);
        ASSERT_FALSE(found.threats.empty());
        EXPECT_EQ(found.threats.at(0).code, "embedded_files");
        EXPECT_FALSE(found.is_safe);

        const Sanitised clean = strip_active_content(doc);
        EXPECT_TRUE(fixtures::qpdf_checks(clean.data));
        ASSERT_TRUE(clean.remaining.has_value());
        EXPECT_EQ(clean.remaining->summary, "No active content found");
        EXPECT_EQ(fixtures::render(clean.data), fixtures::render(doc));
        // Read back by qpdf: no AF, no stored file, not the file's text.
        const std::string written = fixtures::as_text(fixtures::qdf(clean.data));
        for (const char* gone : {"/AF", "/EmbeddedFile", "Moriarty Holdings"})
            EXPECT_EQ(written.find(gone), std::string::npos) << gone;
    }
}

// Links that open another file or run a script through their address, and
// rich media, are active content: the scan names each and the sanitised copy
// holds none of them, while a web link and a page jump stay.
TEST(Sanitiser, OtherFilesScriptAddressesAndRichMediaAreActiveContent) {
    const Bytes made = fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /GoToR /F (other.pdf) /D [0 /Fit] >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI ( JavaScript:alert(1)) >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (java\tscript:x) >> >>",
        "<< /Type /Annot /Subtype /RichMedia /Rect [0 0 9 9] /RichMediaContent << >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (https://example.invalid/javascript:) >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /GoTo /D [3 0 R /Fit] >> >>",
    });
    const SecurityReport before = scan_document_security(made);
    std::map<std::string, std::uint32_t> found;
    for (const auto& t : before.threats) found[t.code] = t.count;
    EXPECT_EQ(found,
              (std::map<std::string, std::uint32_t>{{"other_file", 1}, {"rich_media", 1}, {"script_address", 2}}));

    const Sanitised s = strip_active_content(made);
    ASSERT_TRUE(s.remaining.has_value());
    EXPECT_TRUE(s.remaining->threats.empty()) << to_json(*s.remaining).dump();
    const Document d = Document::load(s.data);
    std::vector<std::string> kept;
    for (const auto& a : d.pages().at(0).get("Annots").items())
        kept.push_back(a.get("Subtype").name_value() + ":" + a.get("A").get("S").name_value());
    EXPECT_EQ(kept, (std::vector<std::string>{"Link:", "Link:", "Link:", "Link:URI", "Link:GoTo"}));
}

TEST(Sanitiser, GhostscriptMadeDocument) {
    // Ghostscript writes the annotations of pdfmarks: a launch link and a web link.
    fixtures::Scratch s;
    std::ofstream(s.dir / "in.ps")
        << "[ /Rect [10 10 100 100] /Action << /S /Launch /F (calc.exe) >> /Subtype /Link "
           "/ANN pdfmark\n"
           "[ /Rect [10 110 100 200] /Action << /Subtype /URI /URI (https://example.invalid/) "
           ">> /Subtype /Link /ANN pdfmark\n"
           "/Helvetica findfont 20 scalefont setfont 20 300 moveto (One) show showpage\n"
           "20 300 moveto (Two) show showpage\n";
    const auto r = fixtures::run("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                        "-sOutputFile=" + (s.dir / "out.pdf").string(), (s.dir / "in.ps").string()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Bytes made = s.read("out.pdf");
    const SecurityReport found = scan_document_security(made);
    ASSERT_EQ(found.threats.size(), 1u);
    EXPECT_EQ(found.threats[0].code, "launch");

    const Sanitised clean = strip_active_content(made);
    EXPECT_TRUE(fixtures::qpdf_checks(clean.data));
    EXPECT_EQ(clean.remaining->risk_level, "none");
    EXPECT_EQ(fixtures::render(clean.data), fixtures::render(made));
    const Document d = Document::load(clean.data);
    std::size_t uri_links = 0;
    for (const auto& annot : d.pages().at(0).get("Annots").items())
        if (annot.get("A").get("S").is_name("URI")) ++uri_links;
    EXPECT_EQ(uri_links, 1u);
}
