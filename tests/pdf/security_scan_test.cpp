/*
 * Builds small PDFs in memory, runs scan_document_security over them and checks what it reports.
 * doc() puts a test's fragments into a one-page file, and scan() reduces the report to a string of
 * code:count pairs, so a comparison covers the findings, their counts and their order. The
 * references written by hand in the fragments depend on doc() numbering its extra objects from 4.
 * Tests that need the risk level, the summary, the descriptions or an error text call the scanner
 * directly.
 */
#include "pdf/security_scan.hpp"

#include "pdf/document.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace vellumo::pdf;
using fixtures::stream;

namespace {

// "code:count ..." in report order.
std::string findings(const SecurityReport& r) {
    // The space goes before every entry but the first, so two threats give "launch:1
    // xfa_scripts:1" and an empty threat list gives the empty string that the tests expect when
    // nothing is found.
    std::string s;
    for (const auto& t : r.threats) s += (s.empty() ? "" : " ") + t.code + ":" + std::to_string(t.count);
    return s;
}

// A one-page document: catalog extras, page extras, then further objects from number 4.
Bytes doc(const std::string& catalog_extra, const std::string& page_extra = "", std::vector<std::string> more = {},
          const std::string& trailer_extra = "") {
    // Position in this list decides the object number: the catalog is 1, the page tree 2 and the
    // page 3. Adding an entry here would shift every reference written in the tests.
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + page_extra + " >>"};
    // The first extra object becomes number 4, so 5 0 R in a test means the second element of its
    // list.
    objs.insert(objs.end(), more.begin(), more.end());
    // The trailer text is how a test attaches an /Info dictionary, which it also has to supply
    // among the extra objects.
    return fixtures::make_pdf(objs, trailer_extra);
}

std::string scan(const Bytes& d) {
    return findings(scan_document_security(d));
}

// Writes ASCII text as a PDF hex string in big-endian UTF-16, led by the byte order mark FEFF.
// Each character becomes a 00 byte and its own code, so "AF" gives <FEFF00410046>.
std::string utf16(const std::string& ascii) {
    std::string hex = "<FEFF";
    static const char* h = "0123456789ABCDEF";
    // Unsigned, so that c >> 4 stays within 0 to 15; a negative char would index in front of the
    // digit table.
    for (unsigned char c : ascii) {
        hex += "00";
        hex += h[c >> 4];
        hex += h[c & 15];
    }
    return hex + ">";
}

// Produces zlib data, the format that a stream marked /FlateDecode holds.
std::string deflate(const std::string& s) {
    // n is first the room available, by zlib's upper bound for this input. compress() then
    // overwrites it with the length really used, and the resize cuts off the unused tail.
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
             static_cast<uLong>(s.size()));
    out.resize(n);
    return out;
}

}  // namespace

TEST(SecurityScan, NothingFound) {
    const SecurityReport r = scan_document_security(doc(""));
    // The whole JSON text is compared, so the order of the keys and the empty threats array are
    // fixed as well as the values.
    EXPECT_EQ(to_json(r).dump(),
              R"({"is_safe":true,"risk_level":"none","threats":[],"summary":"No active content found"})");
}

TEST(SecurityScan, OpeningActions) {
    const struct {
        const char* open;
        // An empty string means no finding. Going to a page is not reported, whether written as an
        // action or as a bare destination. A script of white space alone does not count as a
        // script, so that action falls back to auto_open, as does an action dictionary with no
        // type.
        const char* expected;
    } cases[] = {
        {"/OpenAction << /S /GoTo /D [3 0 R /Fit] >>", ""},
        {"/OpenAction [3 0 R /Fit]", ""},
        {"/OpenAction << /S /URI /URI (https://example.invalid/) >>", "auto_open:1"},
        {"/OpenAction << /S /JavaScript /JS ( \n ) >>", "auto_open:1"},
        {"/OpenAction << /S /JavaScript /JS (app.alert(1)) >>", "document_script:1"},
        {"/OpenAction << /S /Launch /F (calc.exe) >>", "launch:1"},
        {"/OpenAction << /S /Named /N /Print >>", "auto_open:1"},
        {"/OpenAction << >>", "auto_open:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(scan(doc(c.open)), c.expected) << c.open;
    const SecurityReport uri = scan_document_security(doc("/OpenAction << /S /URI /URI (x) >>"));
    // is_safe does not mean that the threat list is empty: a report with only a low-risk finding
    // keeps it true.
    EXPECT_TRUE(uri.is_safe);
    EXPECT_EQ(uri.risk_level, "low");
    EXPECT_EQ(uri.summary, "Found 1 low-risk");
}

// Counts are of distinct actions, not of the references that lead to them. Object 4 is reached
// twice in the first case and counts once, while two annotations with a script each count 2. In
// the loop 4 leads to 5, 5 leads to 6 and back to 4, and 6 leads to 4 again; a walk that did not
// remember visited actions would not end.
TEST(SecurityScan, ActionsAreCountedOnceAndNextChainsEnd) {
    // One script action referred to from the OpenAction and from a page's AA.
    EXPECT_EQ(scan(doc("/OpenAction 4 0 R", "/AA << /O 4 0 R >>", {"<< /S /JavaScript /JS (run()) >>"})),
              "document_script:1");
    // Two annotations with direct script actions.
    EXPECT_EQ(scan(doc("", "/Annots [4 0 R 5 0 R]",
                       {"<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /JavaScript /JS (a()) >> >>",
                        "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /JavaScript /JS (b()) >> >>"})),
              "field_script:2");
    // A Next chain that loops back: each action once.
    EXPECT_EQ(scan(doc("/OpenAction 4 0 R", "",
                       {"<< /S /Launch /F (a) /Next 5 0 R >>", "<< /S /SubmitForm /F (u) /Next [6 0 R 4 0 R] >>",
                        "<< /S /ImportData /F (d) /Next 4 0 R >>"})),
              "launch:1 submit_form:1 import_data:1");
    // A very long chain of distinct actions does not exhaust the stack.
    std::vector<std::string> chain;
    // Element i is object 4 + i and points at object 5 + i. The last, i = 19999, points at 20004,
    // which is the script appended after the loop.
    for (int i = 0; i < 20000; ++i)
        chain.push_back("<< /S /GoTo /D [3 0 R /Fit] /Next " + std::to_string(5 + i) + " 0 R >>");
    chain.push_back("<< /S /JavaScript /JS (end()) >>");
    // The GoTo links produce no finding themselves, so this result can only come from having
    // followed all 20000 of them to the script.
    EXPECT_EQ(scan(doc("/OpenAction 4 0 R", "", chain)), "document_script:1");
}

TEST(SecurityScan, FieldScriptsByTrigger) {
    // A formatting call that the recogniser accepts, shared by several cases so that they differ
    // only in the trigger carrying it.
    const std::string fmt = "(AFNumber_Keystroke(2, 0, 0, 0, \"\", true);)";
    const struct {
        std::string field_extra;
        // The trigger matters as much as the text: the same script is form_formatting under K,
        // field_script under /A or E, and document_script under PO. The text may also be UTF-16 or
        // sit in a stream. The script <FEFF0020000A> is just a space and a line feed, so it gives
        // no finding.
        const char* expected;
    } cases[] = {
        {"/AA << /K << /S /JavaScript /JS " + fmt + " >> >>", "form_formatting:1"},
        {"/AA << /K << /S /JavaScript /JS (event.value = 1) >> >>", "field_script:1"},
        {"/A << /S /JavaScript /JS " + fmt + " >>", "field_script:1"},
        {"/AA << /E << /S /JavaScript /JS " + fmt + " >> >>", "field_script:1"},
        {"/AA << /PO << /S /JavaScript /JS " + fmt + " >> >>", "document_script:1"},
        {"/AA << /F << /S /JavaScript /JS " + utf16("AFNumber_Format(2)") + " >> >>", "form_formatting:1"},
        {"/AA << /V << /S /JavaScript /JS 5 0 R >> >>", "form_formatting:1"},
        {"/AA << /C << /S /JavaScript /JS <FEFF0020000A> >> >>", ""},
    };
    for (const auto& c : cases) {
        // Object 4 is both the form field and the page's annotation, so it is reached by two ways,
        // yet a script on it is expected once. Object 5 is a compressed script stream that only
        // the /V case refers to.
        const Bytes d =
            doc("/AcroForm << /Fields [4 0 R] >>", "/Annots [4 0 R]",
                {"<< /FT /Tx /T (f) /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R " + c.field_extra + " >>",
                 stream("/Filter /FlateDecode", deflate("AFSimple_Calculate(\"SUM\", new Array('a'))"))});
        EXPECT_EQ(scan(d), c.expected) << c.field_extra;
    }
    // The field is listed in the form but not among the page's annotations, so its script has to
    // be found through /Fields.
    const SecurityReport only_formatting =
        scan_document_security(doc("/AcroForm << /Fields [4 0 R] >>", "",
                                   {"<< /FT /Tx /T (f) /AA << /K << /S /JavaScript /JS " + fmt + " >> >> >>"}));
    EXPECT_TRUE(only_formatting.is_safe);
    EXPECT_EQ(only_formatting.risk_level, "low");
}

// Trees are read at any depth (visited sets and node budgets bound the walks):
// a script or a file stored deeper than a fixed cap is still found.
TEST(SecurityScan, DeepTreesAreReadWhole) {
    // Fields nested 40 deep, the script at the bottom.
    std::vector<std::string> fields;
    // Field i is object 4 + i and its only child is 5 + i. The last one, i = 39, points at object
    // 44, the leaf that carries the script.
    for (int i = 0; i < 40; ++i)
        fields.push_back("<< /T (f" + std::to_string(i) + ") /Kids [" + std::to_string(5 + i) + " 0 R] >>");
    fields.push_back("<< /T (leaf) /A << /S /JavaScript /JS (x()) >> >>");

    // A name tree `levels` deep from object 4 with one entry at the bottom.
    auto name_tree = [](int levels, const std::string& entry) {
        std::vector<std::string> nodes;
        // Each node holds nothing but a link to the next object. With 40 levels the nodes are
        // objects 4 to 43 and the node with the entry is 44.
        for (int i = 0; i < levels; ++i) nodes.push_back("<< /Kids [" + std::to_string(5 + i) + " 0 R] >>");
        nodes.push_back("<< /Names [" + entry + "] >>");
        return nodes;
    };
    auto scripts = name_tree(40, "(s) << /S /JavaScript /JS (run()) >>");
    auto files = name_tree(33, "(evil.exe) " + std::to_string(5 + 33 + 1) + " 0 R");
    files.push_back("<< /Type /Filespec /F (evil.exe) /EF << /F " + std::to_string(5 + 33 + 2) + " 0 R >> >>");
    files.push_back(stream("/Type /EmbeddedFile", "MZ"));

    struct Case {
        // Printed when a case fails, because the document itself would be unreadable bytes.
        const char* what;
        Bytes document;
        const char* found;
    };
    const Case cases[] = {
        {"a field 40 levels down", doc("/AcroForm << /Fields [4 0 R] >>", "", fields), "field_script:1"},
        {"a document script 40 levels down", doc("/Names << /JavaScript 4 0 R >>", "", scripts), "document_script:1"},
        {"an executable 33 levels down", doc("/Names << /EmbeddedFiles 4 0 R >>", "", files), "embedded_files:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(scan(c.document), c.found) << c.what;
}

// A scan that cannot read what it checks says so; it never answers "safe".
TEST(SecurityScan, WhatCannotBeReadIsNotCalledSafe) {
    // A 500-deep array in the catalog: libqpdf gives up on the catalog, and
    // with it on the OpenAction script after the array.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    // The page tree and the page are well formed and shared by both raw files below, so only the
    // first object, the catalog, can be what stops the scan.
    const std::string page_tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";
    const Bytes deep_catalog = fixtures::raw_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /X " + deep + " /OpenAction << /S /JavaScript /JS (app.alert(1)) >> >>",
         page_tree, page});
    // An error is the required result here. A report without findings would hide the OpenAction
    // script, which the scan never got to see.
    EXPECT_EQ(fixtures::error_of([&] { scan_document_security(deep_catalog); }),
              "Could not check the document: document: unable to find /Root dictionary");
    // The same for a Root that is not a dictionary, and for a page tree too deep to read.
    EXPECT_EQ(fixtures::error_of([&] {
                  // The number 42 stands where the catalog should be, and the message is the same
                  // as for a catalog that could not be read.
                  scan_document_security(fixtures::raw_pdf({"42", page_tree, page}));
              }),
              "Could not check the document: document: unable to find /Root dictionary");
    EXPECT_EQ(fixtures::error_of([&] { scan_document_security(fixtures::deep_page_tree_pdf(kMaxPageTreeDepth + 2)); }),
              "Could not check the document: the page tree is nested deeper than 1000 levels");
    // A tree exactly at the limit is still read and reports nothing, while the one two levels
    // deeper above is refused.
    EXPECT_EQ(scan(fixtures::deep_page_tree_pdf(kMaxPageTreeDepth)), "");
}

TEST(SecurityScan, UnattachedScriptsAndScriptsOnAnyAction) {
    // Nothing refers to object 4, so following links from the catalog and the page would miss it;
    // it has to be found among the file's objects.
    EXPECT_EQ(scan(doc("", "", {"<< /S /JavaScript /JS (lonely()) >>"})), "other_script:1");
    // Reachable only through an unattached action's Next: counted once.
    EXPECT_EQ(scan(doc("", "", {"<< /S /JavaScript /JS (a()) /Next 5 0 R >>", "<< /S /JavaScript /JS (b()) >>"})),
              "other_script:2");
    // Object 4 names object 5 as its /JS, although 5 is a script action itself. The pair counts as
    // one, where the /Next link above gave two.
    EXPECT_EQ(scan(doc("", "",
                       {
                           "<< /S /JavaScript /JS 5 0 R >>",
                           "<< /S /JavaScript /JS (b()) >>",
                       })),
              "other_script:1");
    // A JS entry counts whatever the action's type.
    EXPECT_EQ(scan(doc("/OpenAction << /S /Launch /F (x) /JS (evil()) >>")), "document_script:1 launch:1");
    // The script finding replaces auto_open for a URI action, whereas the Launch action above
    // keeps its own finding beside the script.
    EXPECT_EQ(scan(doc("/OpenAction << /S /URI /URI (x) /JS (evil()) >>")), "document_script:1");
    // Three launch actions are one finding with count 3.
    const SecurityReport three =
        scan_document_security(doc("/OpenAction 4 0 R", "/AA << /O 5 0 R /C 6 0 R >>",
                                   {"<< /S /Launch /F (a) >>", "<< /S /Launch /F (b) >>", "<< /S /Launch /F (c) >>"}));
    EXPECT_EQ(findings(three), "launch:3");
    // The summary counts findings, not actions: three launches are one threat with count 3, hence
    // "1 high-risk".
    EXPECT_EQ(three.summary, "Found 1 high-risk");
    EXPECT_FALSE(three.is_safe);
    EXPECT_EQ(three.risk_level, "high");
}

// The root of the tree has only /Kids. Its child, object 4, names one action directly and the
// other by reference, and both forms count.
TEST(SecurityScan, DocumentScriptsInTheNameTree) {
    EXPECT_EQ(scan(doc("/Names << /JavaScript << /Kids [4 0 R] >> >>", "",
                       {"<< /Names [(one) << /S /JavaScript /JS (a()) >> (two) 5 0 R] >>",
                        "<< /S /JavaScript /JS (b()) >>"})),
              "document_script:2");
}

TEST(SecurityScan, EmbeddedFilesAndTheProgramsOwnPictures) {
    // The key is vellumo_img_ followed by a record id, here a1. The same id has to appear in the
    // marker text for the file to be left out of the report.
    const std::string files = "/Names << /EmbeddedFiles << /Names [(vellumo_img_a1) 4 0 R] >> >>";
    // These become objects 4 and 5. In a PDF name #2F is an escaped slash, so the content type
    // reads image/png.
    const std::vector<std::string> attachment{
        "<< /Type /Filespec /F (vellumo_img_a1) /UF (vellumo_img_a1) /EF << /F 5 0 R >> >>",
        stream("/Type /EmbeddedFile /Subtype /image#2Fpng", "PNG")};
    // The two markers differ only in the id, a1 or b2, so a different result can only come from
    // matching the record to the file.
    const std::string marker_a1 = "(Vellumo_Annotations:{\"1\":[{\"id\":\"a1\",\"type\":\"image\"}]})";
    const std::string marker_b2 = "(Vellumo_Annotations:{\"1\":[{\"id\":\"b2\",\"type\":\"image\"}]})";
    // Adds the info dictionary as object 6, after the two attachment objects, to match the
    // trailer's 6 0 R. The argument is pasted in after /Keywords, so it can also close that value
    // and add a further entry, as the /VellumoAnnotations case does.
    auto with_info = [&](const std::string& keywords) {
        auto more = attachment;
        more.push_back("<< /Keywords " + keywords + " >>");
        return doc(files, "", more, "/Info 6 0 R");
    };
    // The attachment without any marker is reported; the same objects go unreported only once a
    // matching record is present.
    EXPECT_EQ(scan(doc(files, "", attachment)), "embedded_files:1");
    EXPECT_EQ(scan(with_info(marker_a1)), "");
    EXPECT_EQ(scan(with_info(utf16("Vellumo_Annotations:{\"1\":[{\"id\":\"a1\"}]}"))), "");
    // The records in their own entry, the user's keywords beside them.
    EXPECT_EQ(scan(with_info("(mine) /VellumoAnnotations " + marker_a1)), "");
    // The marker names another record: the file is not the program's.
    EXPECT_EQ(scan(with_info(marker_b2)), "embedded_files:1");
    // The marker must begin the text.
    EXPECT_EQ(scan(with_info("(x Vellumo_Annotations:{\"1\":[{\"id\":\"a1\"}]})")), "embedded_files:1");
    // Only the key, the file name and the content type together make a picture
    // of the program's: a program under a picture's key, a picture under
    // another file name, an entry that is no file specification.
    auto own_key = [&](const std::string& spec, const std::string& file) {
        // The tree key and the a1 record are right in every case, so a finding can only come from
        // the file specification (object 4) or the stream (object 5).
        return doc(files, "", {spec, file, "<< /Keywords " + marker_a1 + " >>"}, "/Info 6 0 R");
    };
    struct Case {
        const char* what;
        Bytes document;
    };
    const Case not_pictures[] = {
        {"evil.exe under a picture's key", own_key("<< /Type /Filespec /F (evil.exe) /EF << /F 5 0 R >> >>",
                                                   stream("/Type /EmbeddedFile /Subtype /image#2Fpng", "MZ"))},
        {"another UF", own_key("<< /Type /Filespec /F (vellumo_img_a1) /UF (evil.exe) /EF << /F 5 0 R >> >>",
                               stream("/Type /EmbeddedFile /Subtype /image#2Fpng", "MZ"))},
        {"a program's content type", own_key("<< /Type /Filespec /F (vellumo_img_a1) /EF << /F 5 0 R >> >>",
                                             stream("/Type /EmbeddedFile /Subtype /application#2Fx-msdownload", "MZ"))},
        {"no content type",
         own_key("<< /Type /Filespec /F (vellumo_img_a1) /EF << /F 5 0 R >> >>", stream("/Type /EmbeddedFile", "MZ"))},
        {"not a file specification", own_key("(text)", stream("", "x"))},
    };
    for (const auto& c : not_pictures) EXPECT_EQ(scan(c.document), "embedded_files:1") << c.what;
    // The EmbeddedFiles key counts whatever its value.
    for (const char* value : {"<< >>", "<< /Names [] >>", "(x)"})
        EXPECT_EQ(scan(doc("/Names << /EmbeddedFiles " + std::string(value) + " >>", "",
                           {"<< /Keywords " + marker_a1 + " >>"}, "/Info 4 0 R")),
                  "embedded_files:1")
            << value;
    // A file attachment annotation is an embedded file too.
    EXPECT_EQ(scan(doc("", "/Annots [4 0 R]",
                       {"<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 1 1] /FS 5 0 R >>",
                        "<< /Type /Filespec /F (a.exe) /EF << /F 6 0 R >> >>", stream("/Type /EmbeddedFile", "MZ")})),
              "embedded_files:1");
    // One file named by the tree, the catalog's and the page's AF and an
    // attachment annotation is one file; a second one makes two.
    const std::vector<std::string> one_file{
        "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 1 1] /FS 5 0 R >>",
        "<< /Type /Filespec /F (a.exe) /EF << /F 6 0 R >> >>", stream("/Type /EmbeddedFile", "MZ"),
        "<< /Type /Filespec /F (b.txt) /EF << /F 8 0 R >> >>", stream("/Type /EmbeddedFile", "B")};
    // Object 5 is named in four places: the name tree, the catalog's /AF, the page's /AF and the
    // annotation's /FS. Counting references instead of files would give 4.
    EXPECT_EQ(scan(doc("/Names << /EmbeddedFiles << /Names [(a) 5 0 R] >> >> /AF [5 0 R]",
                       "/Annots [4 0 R] /AF [5 0 R]", one_file)),
              "embedded_files:1");
    // Objects 5 and 7 are two different files; 5 is named by both the catalog and the page and
    // still counts once.
    EXPECT_EQ(scan(doc("/AF [5 0 R 7 0 R]", "/AF [5 0 R]", one_file)), "embedded_files:2");
}

TEST(SecurityScan, XfaForms) {
    const std::string with_script = "<template><script>x</script></template>";
    // A script in a packet turns the finding into xfa_scripts, which takes the place of plain xfa;
    // the two are not reported together.
    EXPECT_EQ(scan(doc("/AcroForm << /Fields [] /XFA [(template) 4 0 R] >>", "", {stream("", with_script)})),
              "xfa_scripts:1");
    // The search for the script tag respects case, as XML does, so <SCRIPT> leaves the form at
    // plain xfa.
    EXPECT_EQ(scan(doc("/AcroForm << /Fields [] /XFA [(template) 4 0 R] >>", "", {stream("", "<SCRIPT>")})), "xfa:1");
    // Here /XFA is a single stream, not an array of packets, and it is compressed, so the tag is
    // found only after decoding.
    EXPECT_EQ(
        scan(doc("/AcroForm << /Fields [] /XFA 4 0 R >>", "", {stream("/Filter /FlateDecode", deflate(with_script))})),
        "xfa_scripts:1");
    // An array of packets behind a reference is followed.
    EXPECT_EQ(scan(doc("/AcroForm << /Fields [] /XFA 4 0 R >>", "",
                       {"[(preamble) 5 0 R (template) 6 0 R]", stream("", "<xdp>"), stream("", with_script)})),
              "xfa_scripts:1");
    // A value that is neither a stream nor an array still shows that the form has an XFA entry,
    // and is reported as one without scripts.
    EXPECT_EQ(scan(doc("/AcroForm << /Fields [] /XFA (odd) >>")), "xfa:1");
    const SecurityReport r = scan_document_security(
        doc("/AcroForm << /Fields [] /XFA [(template) 4 0 R] >> /OpenAction << /S /Launch /F (x) >>", "",
            {stream("", with_script)}));
    EXPECT_EQ(findings(r), "launch:1 xfa_scripts:1");
    EXPECT_EQ(r.summary, "Found 1 high-risk, 1 medium-risk");
    // Index 1 relies on the report order checked above, with the high-risk launch ahead of the
    // medium-risk form.
    EXPECT_EQ(r.threats[1].threat_type, "XFA Form");
}

TEST(SecurityScan, CatalogueTexts) {
    // One document sets off nine findings. The opening script leads through its /Next array to
    // launch, submit and import actions, and to a URI action that adds no finding. Objects 4 and 5
    // are the fields, 6 the XFA stream, 7 the attached file and 8 a script that nothing refers to.
    const SecurityReport r = scan_document_security(
        doc("/OpenAction << /S /JavaScript /JS (a()) /Next [<< /S /Launch /F (x) >> << /S /SubmitForm /F (u) >> << /S "
            "/ImportData /F (d) >> << /S /URI /URI (u) >>] >> /AcroForm << /Fields [4 0 R 5 0 R] /XFA 6 0 R >> "
            "/Names << /EmbeddedFiles << /Names [(f) 7 0 R] >> >>",
            "",
            {"<< /T (a) /AA << /K << /S /JavaScript /JS (AFNumber_Format(1)) >> >> >>",
             "<< /T (b) /A << /S /JavaScript /JS (x = 1) >> >>", stream("", "<xdp/>"), "<< /Type /Filespec /F (f) >>",
             "<< /S /JavaScript /JS (orphan()) >>"}));
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"([
 {"code":"document_script","threat_type":"Automatic Script","severity":"high","description":"Runs by itself when the document or a page opens, closes, saves or prints","location":null,"count":1},
 {"code":"launch","threat_type":"Launch Action","severity":"high","description":"Can start other programs on the computer","location":null,"count":1},
 {"code":"field_script","threat_type":"Form Field Script","severity":"medium","description":"Runs when a field is filled in or something is clicked, and does more than standard formatting","location":null,"count":1},
 {"code":"submit_form","threat_type":"Form Submission","severity":"medium","description":"Can send what is typed into the form to a server","location":null,"count":1},
 {"code":"import_data","threat_type":"Data Import","severity":"medium","description":"Can load data into the form from elsewhere","location":null,"count":1},
 {"code":"embedded_files","threat_type":"Embedded Files","severity":"medium","description":"Carries other files inside it, which could include programs","location":null,"count":1},
 {"code":"other_script","threat_type":"Script","severity":"medium","description":"A script not attached to anything Vellumo recognises","location":null,"count":1},
 {"code":"form_formatting","threat_type":"Form Formatting","severity":"low","description":"Standard date, number and total formatting on form fields, using Acrobat's built-in functions only","location":null,"count":1},
 {"code":"xfa","threat_type":"XFA Form","severity":"low","description":"An Adobe XFA form, without scripts","location":null,"count":1}
])");
    const auto j = to_json(r);
    // Arrays are compared element by element, so this fixes the order of the findings, from high
    // through medium to low, along with their wording.
    EXPECT_EQ(j["threats"], expected);
    EXPECT_EQ(j["summary"], "Found 2 high-risk, 5 medium-risk, 2 low-risk");
    // The overall level is that of the worst finding, however many milder ones there are.
    EXPECT_EQ(j["risk_level"], "high");
    // Only the start of the message is compared, so the detail after the colon may vary.
    EXPECT_TRUE(fixtures::starts_with(fixtures::error_of([] { scan_document_security(fixtures::as_bytes("junk")); }),
                                      "Failed to load PDF: "));
}
