// The document-tool and external-program commands through the dispatcher:
// argument reading, Base64 decoding, run modes and worker-failure answers.
#include "pdf/commands.hpp"

#include "command_harness.hpp"
#include "diagnostics/diagnostics.hpp"
#include "pdf/document.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"
#include "platform/base64.hpp"
#include "tools/commands.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <future>

using namespace vellumo;
using namespace vellumo::app;

namespace {

// Each test builds its own harness, so no registration carries over from one test to the next.
// Both groups go into the one inherited table, and the run-mode test compares that table's whole
// size with its list.
struct Harness : vellumo::testing::CommandHarness {
    Harness() {
        pdf::register_pdf_commands(table);
        tools::register_tools_commands(table);
    }
};

// Gives one JSON number per byte. Commands such as convert_to_pdfa need this form, because they
// accept a sequence and refuse Base64 text.
Json byte_values(const fixtures::Bytes& b) {
    return Json(b);
}

}  // namespace

TEST(PdfCommands, RunModesOfTheTable) {
    Harness h;
    // The full list of commands the two registrations add, each with its run mode. A command added
    // to either group needs a row here. Two rows are AtOnce, cancel_external_work and
    // close_page_texts; the others go to the pool.
    const std::map<std::string, RunMode> expected{
        {"get_pdf_info", RunMode::Pool},
        {"delete_pdf_page", RunMode::Pool},
        {"rotate_pdf_page", RunMode::Pool},
        {"extract_pdf_pages", RunMode::Pool},
        {"merge_pdfs", RunMode::Pool},
        {"is_pdf_encrypted", RunMode::Pool},
        {"decrypt_pdf", RunMode::Pool},
        {"inspect_pdf_forms", RunMode::Pool},
        {"scan_pdf_security", RunMode::Pool},
        {"sanitize_pdf", RunMode::Pool},
        {"is_qpdf_available", RunMode::Pool},
        {"repair_pdf", RunMode::Pool},
        {"encrypt_pdf", RunMode::Pool},
        {"is_ghostscript_available", RunMode::Pool},
        {"convert_to_pdfa", RunMode::Pool},
        {"cancel_external_work", RunMode::AtOnce},
        {"write_turned_pdf_file", RunMode::Pool},
        {"open_outline", RunMode::Pool},
        {"read_outline_children", RunMode::Pool},
        {"close_outline", RunMode::Pool},
        {"open_thumbnails", RunMode::Pool},
        {"draw_thumbnails", RunMode::Pool},
        {"close_thumbnails", RunMode::Pool},
        {"open_page_texts", RunMode::Pool},
        {"read_page_texts", RunMode::Pool},
        {"close_page_texts", RunMode::AtOnce},
    };
    // Equal sizes catch a registered command that has no row here, and the loop below catches a
    // row that has no command. Together they show that both hold the same names.
    EXPECT_EQ(h.table.size(), expected.size());
    for (const auto& [name, mode] : expected) {
        // Has to be an ASSERT, since the next line dereferences the same lookup and a missing
        // command would give a null pointer.
        ASSERT_NE(h.table.find(name), nullptr) << name;
        EXPECT_EQ(h.table.find(name)->mode, mode) << name;
    }
}

TEST(PdfCommands, ArgumentAndDecodingErrors) {
    Harness h;
    // A valid one-page file, so in the is_pdf_encrypted row the newline added after it is the only
    // thing wrong with the text.
    const std::string b64 = platform::base64_encode(fixtures::as_text(fixtures::pages_pdf(1)));
    // Each row has one call and the start of its expected error. With several bad arguments, the
    // first one read is named: allowPrinting 1 with userPassword missing reports userPassword. The
    // numbers sit just outside their types: 256 and -1 for a byte, and 4294967296 (2 to the 32nd)
    // for an i32, which cut to 32 bits would become a turn of 0. "QQ" is one encoded byte without
    // its "==" padding.
    const struct {
        const char* name;
        Json args;
        const char* error;
    } cases[] = {
        {"repair_pdf", Json::object(),
         "invalid args `data` for command `repair_pdf`: command repair_pdf missing required key data"},
        {"encrypt_pdf",
         {{"data", Json::array()}, {"userPassword", "u"}, {"ownerPassword", ""}, {"allowPrinting", nullptr}},
         "invalid args `allowPrinting` for command `encrypt_pdf`: invalid type: null, expected a boolean"},
        {"encrypt_pdf",
         {{"data", Json::array()}, {"allowPrinting", 1}},
         "invalid args `userPassword` for command `encrypt_pdf`: command encrypt_pdf missing required key "
         "userPassword"},
        {"convert_to_pdfa",
         {{"data", "JVBERg=="}, {"options", {{"conformance", "2b"}}}},
         "invalid args `data` for command `convert_to_pdfa`: invalid type: string \"JVBERg==\", expected a sequence"},
        {"convert_to_pdfa",
         {{"data", Json::array()}, {"options", Json::object()}},
         "invalid args `options` for command `convert_to_pdfa`: missing field `conformance`"},
        {"convert_to_pdfa",
         {{"data", Json::array()}, {"options", {{"conformance", 2}}}},
         "invalid args `options` for command `convert_to_pdfa`: invalid type: integer `2`, expected a string"},
        {"scan_pdf_security",
         {{"data", 7}},
         "invalid args `data` for command `scan_pdf_security`: invalid type: integer `7`, expected a string"},
        {"sanitize_pdf",
         {{"data", Json::array({256})}},
         "invalid args `data` for command `sanitize_pdf`: invalid value: integer `256`, expected u8"},
        {"sanitize_pdf",
         {{"data", Json::array({-1})}},
         "invalid args `data` for command `sanitize_pdf`: invalid value: integer `-1`, expected u8"},
        {"sanitize_pdf",
         {{"data", Json::array({1.5})}},
         "invalid args `data` for command `sanitize_pdf`: invalid type: floating point `1.5`, expected u8"},
        {"is_pdf_encrypted", {{"data", b64 + "\n"}}, "Failed to decode data: Invalid symbol "},
        {"inspect_pdf_forms", {{"data", "QQ"}}, "Failed to decode data: Invalid padding"},
        {"delete_pdf_page",
         {{"data", Json::array()}, {"pageNumber", "1"}},
         "invalid args `pageNumber` for command `delete_pdf_page`: invalid type: string \"1\", expected a whole "
         "number"},
        {"rotate_pdf_page",
         {{"data", Json::array()}, {"pageNumber", 1}, {"degrees", 4294967296LL}},
         "invalid args `degrees` for command `rotate_pdf_page`: invalid value: integer `4294967296`, expected i32"},
        {"merge_pdfs",
         {{"pdfDataList", Json::array({Json::array({1})})}},
         "PDF merging is handled on the frontend using pdf-lib"},
        {"merge_pdfs", {{"pdfDataList", Json::array()}}, "PDF merging is handled on the frontend using pdf-lib"},
    };
    for (const auto& c : cases) {
        const Reply r = h.call(c.name, c.args);
        // Stops before the text is taken out of the reply, because get<std::string> throws on a
        // value that is not a string.
        ASSERT_TRUE(r.is_error()) << c.name;
        // Only the start is compared, so a row may leave out the variable end. The "Invalid symbol
        // " row, for example, does not give the symbol or its offset.
        EXPECT_TRUE(fixtures::starts_with(r.value.get<std::string>(), c.error)) << c.name << ": " << r.value;
    }
    // An empty array is a valid argument, so the call gets past argument reading and fails only
    // when the empty document is loaded. That is why the prefix differs from the "invalid args"
    // rows.
    EXPECT_TRUE(fixtures::starts_with(h.call("sanitize_pdf", {{"data", Json::array()}}).value.get<std::string>(),
                                      "Failed to load PDF: "));
}

TEST(PdfCommands, Answers) {
    Harness h;
    const auto doc = fixtures::pages_pdf(2);
    const std::string b64 = platform::base64_encode(fixtures::as_text(doc));
    // Comparing the dumped text also fixes the order of the keys and requires the missing title
    // and author to appear as null rather than be left out.
    EXPECT_EQ(h.call("get_pdf_info", {{"data", byte_values(doc)}}).value.dump(),
              R"({"page_count":2,"title":null,"author":null})");
    EXPECT_EQ(h.call("is_pdf_encrypted", {{"data", b64}}).value.dump(),
              R"({"encrypted":false,"needs_password":false})");
    // The Base64 is valid but its content is not a PDF. The answer is a plain "not encrypted", not
    // an error.
    EXPECT_EQ(h.call("is_pdf_encrypted", {{"data", platform::base64_encode("no pdf")}}).value.dump(),
              R"({"encrypted":false,"needs_password":false})");
    EXPECT_EQ(h.call("scan_pdf_security", {{"data", b64}}).value["risk_level"], "none");
    // Every finished scan leaves its step in the diagnostics trail.
    const auto steps = diagnostics::trail().steps();
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(steps.empty());
    // Looks at the last step only, so the scan above must stay the latest call that records one. A
    // call that adds a step between the scan and the reading of the trail would break this check.
    EXPECT_NE(steps.back().find("security scan: none: No active content found"), std::string::npos) << steps.back();
    EXPECT_EQ(h.call("inspect_pdf_forms", {{"data", b64}}).value["acroform_field_count"], 0);
    // An argument the command does not know is ignored, not refused.
    EXPECT_EQ(h.call("is_qpdf_available", {{"unexpected", 1}}).value, true);
    EXPECT_EQ(h.call("is_ghostscript_available", Json::object()).value, true);

    const Reply sanitized = h.call("sanitize_pdf", {{"data", byte_values(doc)}});
    // The sanitised bytes, and the scan of what remains in them.
    ASSERT_EQ(sanitized.kind, Reply::Kind::Json);
    // The JSON does not hold the file itself but a start and a length within the bytes sent beside
    // it. Start 0 and the full size mean that the sanitised file is all of those bytes.
    EXPECT_EQ(sanitized.value["data"], (Json{{"$bytes", {0, sanitized.bytes.size()}}}));
    EXPECT_EQ(sanitized.value["remaining"]["summary"], "No active content found");
    EXPECT_EQ(std::string(sanitized.bytes.begin(), sanitized.bytes.begin() + 4), "%PDF");

    const Reply encrypted = h.call("encrypt_pdf", {{"data", byte_values(doc)},
                                                   {"userPassword", "pw"},
                                                   {"ownerPassword", ""},
                                                   {"allowPrinting", true},
                                                   {"allowCopying", false},
                                                   {"allowModification", true}});
    // The next two calls decrypt these bytes, so the test cannot usefully go on without them. The
    // reply is the bare file here, unlike the sanitiser's JSON with bytes beside it.
    ASSERT_EQ(encrypted.kind, Reply::Kind::ByteArray);
    EXPECT_EQ(h.call("decrypt_pdf", {{"data", byte_values(encrypted.bytes)}, {"password", "nope"}}).value,
              "Incorrect password");
    const Reply decrypted = h.call("decrypt_pdf", {{"data", byte_values(encrypted.bytes)}, {"password", "pw"}});
    ASSERT_EQ(decrypted.kind, Reply::Kind::ByteArray);
    // The fixture gives page 1 the width 101 and page 2 the width 102, so the widths show that
    // both pages survived encryption and decryption in their order.
    EXPECT_EQ(fixtures::page_widths(decrypted.bytes), (std::vector<int>{101, 102}));

    const Reply pdfa =
        h.call("convert_to_pdfa", {{"data", byte_values(doc)}, {"options", Json::array({{{"conformance", "1b"}}})}});
    ASSERT_FALSE(pdfa.is_error()) << pdfa.value;
    EXPECT_EQ(pdfa.value["original_size"], doc.size());
    // The short level in the request comes back as a full name: "1b" becomes "PDF/A-1B".
    EXPECT_EQ(pdfa.value["conformance"], "PDF/A-1B");
    EXPECT_EQ(pdfa.value["converted_size"], pdfa.bytes.size());

    // The file replaced with the pages turned; nothing written when the
    // interface's own save is to write it; a folder that is not there.
    fixtures::Scratch folder;
    const auto saved = folder.dir / "saved.pdf";
    // One rotation per page, in page order: page 1 is turned by 90 degrees and page 2 stays as it
    // is.
    const Json turns{{"data", byte_values(doc)}, {"rotations", {90, 0}}, {"provisional", Json::array()}};
    // Takes the arguments by value, so adding the path changes a copy and `turns` can be used
    // again for the next call.
    const auto turned = [&](Json args, const std::filesystem::path& path) {
        args["path"] = path.string();
        return h.call("write_turned_pdf_file", args).value;
    };
    EXPECT_EQ(turned(turns, saved), true);
    // Reads the file back from disk, so the turn is checked in what was written and not just in
    // the answer.
    EXPECT_EQ(pdf::Document::load(folder.read("saved.pdf")).pages().at(0).get("Rotate").integer_value(), 90);
    // One rotation for a document of two pages. The command answers false, which is not an error,
    // and leaves the path untouched.
    Json shorter = turns;
    shorter["rotations"] = {90};
    EXPECT_EQ(turned(shorter, folder.dir / "not-written.pdf"), false);
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "not-written.pdf"));
    // The folder "gone" was never created and the command does not create it, so the answer is an
    // error text in place of true or false.
    EXPECT_TRUE(fixtures::starts_with(turned(turns, folder.dir / "gone" / "saved.pdf").get<std::string>(),
                                      "Failed to write file: "));

    const Reply repaired = h.call("repair_pdf", {{"data", byte_values(fixtures::as_bytes("not a pdf"))}});
    EXPECT_TRUE(fixtures::starts_with(repaired.value.get<std::string>(), "The document could not be repaired: "));
}

// The inspections answer the same whether the document came as Base64 text,
// as a JSON byte array or as a binary part beside the JSON.
TEST(PdfCommands, DocumentsAsBase64OrBytesAnswerAlike) {
    Harness h;
    const auto doc = fixtures::pages_pdf(2);
    const std::string raw = fixtures::as_text(doc);
    for (const char* name : {"is_pdf_encrypted", "inspect_pdf_forms", "scan_pdf_security"}) {
        const Reply base64 = h.call(name, {{"data", platform::base64_encode(raw)}});
        // Without this check, three equal errors would count as three equal answers.
        ASSERT_FALSE(base64.is_error()) << name << ": " << base64.value;
        EXPECT_EQ(h.call(name, {{"data", byte_values(doc)}}).value, base64.value) << name;
        // The request uses the same start and length form as the sanitiser's reply, here covering
        // the whole binary part.
        const Reply framed = h.call_framed(name, {{"data", {{"$bytes", {0, raw.size()}}}}}, raw);
        EXPECT_EQ(framed.value, base64.value) << name;
    }
    // The document starts after three other bytes, so the start must be honoured: reading from 0
    // would take in "abc" and lose the last three bytes of the file.
    const Reply info = h.call_framed("get_pdf_info", {{"data", {{"$bytes", {3, raw.size()}}}}}, "abc" + raw);
    EXPECT_EQ(info.value["page_count"], 2);
}

// Files made to attack the tools get clear answers, and nothing crashes: a
// page tree 50,000 levels deep (libqpdf's own walk of it is recursive).
TEST(PdfCommands, ADeepPageTreeIsRefused) {
    Harness h;
    // Fifty times the limit of 1000 levels named in the refusal.
    const fixtures::Bytes deep = fixtures::deep_page_tree_pdf(50000);
    const std::string b64 = platform::base64_encode(fixtures::as_text(deep));
    // The reason shared by the refusals below. Each command puts its own prefix before it, and the
    // comparisons are on the whole text, so a change of wording has to be made here as well.
    const std::string refused = "the page tree is nested deeper than 1000 levels";
    const struct {
        const char* name;
        Json args;
        std::string error;
    } cases[] = {
        {"get_pdf_info", {{"data", byte_values(deep)}}, "Failed to load PDF: " + refused},
        {"delete_pdf_page", {{"data", byte_values(deep)}, {"pageNumber", 1}}, "Failed to load PDF: " + refused},
        {"rotate_pdf_page",
         {{"data", byte_values(deep)}, {"pageNumber", 1}, {"degrees", 90}},
         "Failed to load PDF: " + refused},
        {"extract_pdf_pages", {{"data", byte_values(deep)}, {"pageNumbers", {1}}}, "Failed to load PDF: " + refused},
        {"scan_pdf_security", {{"data", b64}}, "Could not check the document: " + refused},
    };
    for (const auto& c : cases) EXPECT_EQ(h.call(c.name, c.args).value, c.error) << c.name;
    // The sanitiser refuses it too, rather than answer a copy without its pages.
    EXPECT_EQ(h.call("sanitize_pdf", {{"data", byte_values(deep)}}).value,
              "The pages of this document cannot be read, so it cannot be sanitized: " + refused);
    // Form inspection is the exception: it answers for the same file without an error.
    EXPECT_FALSE(h.call("inspect_pdf_forms", {{"data", b64}}).is_error());
}

// An Encrypt entry with a security handler this copy cannot read is reported
// as encryption, and decrypting it says why it cannot be read.
TEST(PdfCommands, AnUnknownSecurityHandler) {
    Harness h;
    // The Encrypt entry is given through the trailer text and points to object 4. Its /O and /U
    // strings have the 32 bytes that revision 2 calls for, which leaves the handler's name as the
    // unusual part.
    const fixtures::Bytes locked =
        fixtures::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                           "<< /Filter /NoSuchHandler /V 1 /R 2 /O (0123456789012345678901234567890a) "
                           "/U (0123456789012345678901234567890a) /P -4 >>"},
                          "/Root 1 0 R /Encrypt 4 0 R /ID [<0011> <0011>]");
    // needs_password is false although the file is encrypted, so a caller must not take that field
    // alone to mean that the document can be opened.
    EXPECT_EQ(h.call("is_pdf_encrypted", {{"data", platform::base64_encode(fixtures::as_text(locked))}}).value,
              (Json{{"encrypted", true}, {"needs_password", false}}));
    const Reply decrypted = h.call("decrypt_pdf", {{"data", byte_values(locked)}, {"password", ""}});
    ASSERT_TRUE(decrypted.is_error());
    // rfind with position 0 tests for a prefix. The reason that follows the colon is left open.
    EXPECT_EQ(decrypted.value.get<std::string>().rfind("This document uses an encryption this copy cannot read: ", 0),
              0u)
        << decrypted.value;
}

// A document whose drawing Ghostscript could not finish in time is refused
// before it starts; one within the limits is converted as before.
TEST(PdfCommands, ConvertToPdfaMeasuresTheDrawingFirst) {
    Harness h;
    // A null error marks the row that must convert. The first two rows each exceed a different
    // limit; the second nests 20000 saves where 10000 are allowed. The last uses the first row's
    // fixture with 4 in place of 30, so it would catch a measure that refuses every document with
    // nested forms.
    const struct {
        const char* what;
        fixtures::Bytes doc;
        const char* error;
    } cases[] = {
        {"fan-out", fixtures::fan_out_pdf(30),
         "PDF/A conversion refused: the pages draw their forms more than 5000000 times (forms within forms)"},
        {"nesting", fixtures::nested_saves_pdf(20000),
         "PDF/A conversion refused: the graphics state is saved more than 10000 times over"},
        {"within the limits", fixtures::fan_out_pdf(4), nullptr},
    };
    for (const auto& c : cases) {
        const auto r = h.call("convert_to_pdfa", {{"data", byte_values(c.doc)}, {"options", {{"conformance", "2b"}}}});
        if (c.error) {
            EXPECT_EQ(r.value, Json(c.error)) << c.what;
        } else {
            ASSERT_FALSE(r.is_error()) << r.value.dump();
            EXPECT_EQ(r.value["conformance"], "PDF/A-2B");
        }
    }
}

// The PDF/A copy of a form whose value lives only in /V (readers asked to
// draw it, an empty appearance) still shows the value.
TEST(PdfCommands, PdfaKeepsAFieldValueThatHadNoAppearance) {
    Harness h;
    // Objects are numbered by their place in the list. Object 4 is both the field and its widget,
    // so it stands in /Fields and in /Annots, and its appearance, object 6, is an empty stream.
    // The text "Kept value" is therefore nowhere in the page's drawing before the conversion.
    const auto form = fixtures::make_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /Helv 5 0 R >> >> "
         "/NeedAppearances true >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /V (Kept value) /F 4 /DA (/Helv 12 Tf 0 g) "
         "/Rect [10 10 200 40] /P 3 0 R /AP << /N 6 0 R >> >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 190 30]", "")});
    const Reply r = h.call("convert_to_pdfa", {{"data", byte_values(form)}, {"options", {{"conformance", "2b"}}}});
    // Comes before the folder is made, so a failed conversion leaves nothing behind on disk.
    ASSERT_FALSE(r.is_error()) << r.value;
    // The process number keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("vellumo-pdfa-form-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "a.pdf";
    {
        // The inner block closes the stream, which writes out its buffer, before pdftotext opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
    }
    // The "-" sends the text to standard output, where run collects it. pdftotext works from what
    // the page draws, so finding the value shows that it was given a visible appearance.
    const auto text = fixtures::run("pdftotext", {path.string(), "-"});
    // The text is already in memory, so the folder can go before the result is judged.
    std::filesystem::remove_all(dir);
    EXPECT_NE(text.out.find("Kept value"), std::string::npos) << text.out;
}
