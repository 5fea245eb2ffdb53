// The devices commands through the real dispatcher: argument reading, the two
// forms of documents, and the answers when a worker fails.
#include "helpers.hpp"
#include "platform/base64.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using app::Json;
using app::Reply;

// Each row is refused for its arguments, so the test needs no printer, scanner or converter on the
// machine.
TEST(DeviceCommands, ArgumentErrorsComeBeforeAnyWork) {
    fixtures::DeviceCommands h;
    // The first image has 11 characters, not a multiple of four, hence the padding error; in the
    // second the newline is byte 10 at offset 4. 4294967296 is 2^32, one more than a u32 can hold.
    // The target ".Doc" is reported as "doc", so the dot and the capitals are gone before the
    // format is looked up.
    const struct {
        const char* command;
        Json args;
        std::string error;
    } cases[] = {
        {"run_ocr",
         {{"imageBase64", "iVBORw0KGgo"}, {"width", 1}, {"height", 1}, {"languages", Json::array()}},
         "Failed to decode image: Invalid padding"},
        {"run_ocr",
         {{"imageBase64", "iVBO\nRw=="}, {"width", 1}, {"height", 1}, {"languages", Json::array()}},
         "Failed to decode image: Invalid symbol 10, offset 4."},
        {"run_ocr",
         {{"imageBase64", ""}, {"width", -1}, {"height", 1}, {"languages", Json::array()}},
         "invalid args `width` for command `run_ocr`: invalid value: integer `-1`, expected a whole number"},
        {"run_ocr",
         {{"imageBase64", ""}, {"width", 4294967296}, {"height", 1}, {"languages", Json::array()}},
         "invalid args `width` for command `run_ocr`: invalid value: integer `4294967296`, expected u32"},
        {"run_ocr",
         {{"imageBase64", ""}, {"width", 1}, {"height", 1}},
         "invalid args `languages` for command `run_ocr`: command run_ocr missing required key languages"},
        {"print_pdf",
         {{"printer", "x"}},
         "invalid args `data` for command `print_pdf`: command print_pdf missing required key data"},
        {"print_pdf",
         {{"data", Json::array({37})}, {"copies", -2}},
         "invalid args `copies` for command `print_pdf`: invalid value: integer `-2`, expected a whole number"},
        {"print_pdf",
         {{"data", Json::array({37})}, {"printer", 5}},
         "invalid args `printer` for command `print_pdf`: invalid type: integer `5`, expected a string"},
        {"scan_image",
         {{"options", {{"device", "test:0"}}}},
         "invalid args `options` for command `scan_image`: missing field `format`"},
        {"scan_image",
         {{"options", {{"device", "test:0"}, {"format", "png"}, {"resolution", -1}}}},
         "invalid args `options` for command `scan_image`: invalid type: integer `-1`, expected u32"},
        {"scan_device_options", Json::object(),
         "invalid args `device` for command `scan_device_options`: command scan_device_options missing required key "
         "device"},
        {"convert_document_to_pdf",
         {{"data", "bm90IGJhc2U2NA"}, {"filename", "a.docx"}},
         "Failed to decode data: Invalid padding"},
        {"convert_document_to_pdf", {{"data", "  "}, {"filename", "README"}}, "File has no recognizable extension"},
        {"convert_pdf_to_document", {{"data", "JVBERg=="}, {"targetExt", ".Doc"}}, "Unsupported target format: doc"},
        {"convert_text_to_pdf",
         {{"text", "x"}},
         "invalid args `isMarkdown` for command `convert_text_to_pdf`: command convert_text_to_pdf missing required "
         "key "
         "isMarkdown"},
    };
    for (const auto& c : cases) {
        const Reply r = h.call(c.command, c.args);
        EXPECT_TRUE(r.is_error()) << c.command << " " << c.args.dump();
        EXPECT_EQ(fixtures::text_of(r), c.error) << c.command << " " << c.args.dump();
    }
}

// Probes turn a missing program into a plain value (false, null or an empty list), while commands
// that have to deliver something answer with an error text.
TEST(DeviceCommands, ProbesAnswerTheirValueWhenTheProgramsAreMissing) {
    fixtures::DeviceCommands h;
    // The object needs a name although nothing uses it again: an unnamed temporary would be
    // destroyed at the end of this line, before the calls below.
    fixtures::StandIns only_empty_path(true);
    EXPECT_EQ(h.call("is_libreoffice_available").value, false);
    EXPECT_EQ(h.call("check_document_converter").value, (Json{{"available", false}, {"converter", nullptr}}));
    EXPECT_EQ(h.call("is_scanner_available").value, false);
    EXPECT_EQ(fixtures::text_of(h.call("list_scanners")), "Failed to run scanimage: No such file or directory");
    // Asking for a device's options yields an empty list here, unlike list_scanners, which reports
    // why scanimage could not be run.
    EXPECT_EQ(h.call("scan_device_options", {{"device", "test:0"}}).value, Json::array());
    EXPECT_EQ(fixtures::text_of(h.call("convert_text_to_pdf", {{"text", "x"}, {"isMarkdown", false}})),
              "No document converter available. Please install LibreOffice or OnlyOffice.");
    // The capitals in "DOCX" are accepted, so the call gets as far as looking for a converter. The
    // message differs from the one for making a PDF.
    EXPECT_EQ(fixtures::text_of(h.call("convert_pdf_to_document", {{"data", "JVBERg=="}, {"targetExt", "DOCX"}})),
              "No PDF converter available. Install Microsoft Word or LibreOffice.");
}

// A document sent as a base64 string comes back as a base64 string, and one sent as an array of
// numbers comes back as raw bytes.
TEST(DeviceCommands, ConversionsAnswerInTheFormTheDocumentCameIn) {
    fixtures::DeviceCommands h;
    fixtures::StandIns stand_ins(true);
    // A LibreOffice stand-in that "converts" by copying its input to the output folder as a PDF.
    stand_ins.add("libreoffice",
                  "[ \"$1\" = --version ] && exit 0\n"
                  "for a; do last=$a; done; out=''; prev=''\n"
                  "for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                  "n=${last##*/}; /bin/cp \"$last\" \"$out/${n%.*}.pdf\"");
    const std::string text = "Hello, converted";
    const std::string b64 = platform::base64_encode(text);
    Reply r = h.call("convert_document_to_pdf", {{"data", b64}, {"filename", "Letter.ODT"}});
    ASSERT_FALSE(r.is_error()) << fixtures::text_of(r);
    EXPECT_EQ(r.kind, Reply::Kind::Json);
    EXPECT_EQ(r.value, b64);

    // The characters become the JSON numbers 72 and 105, the form in which a byte array arrives.
    r = h.call("convert_document_to_pdf", {{"data", Json::array({'H', 'i'})}, {"filename", "a.txt"}});
    ASSERT_EQ(r.kind, Reply::Kind::ByteArray) << fixtures::text_of(r);
    EXPECT_EQ(fixtures::as_text(r.bytes), "Hi");
}
