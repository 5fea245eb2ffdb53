/*
 * Tests the file, folder and print dialog commands by calling them through CommandHarness with two
 * kinds of host. With NoWindowHost the commands answer fixed values. With ScriptedHost a test
 * first sets next_paths or next_print, then calls a command, and afterwards checks the reply, the
 * files on disk and the requests the host recorded in asked and print_requests. Those settings
 * stay in force until the test changes them, so the order of the steps within a test matters. The
 * last tests call the helpers for page ranges and file types directly.
 */
#include "files/dialog_commands.hpp"

#include "app/document_shelf.hpp"
#include "app/shelf_commands.hpp"
#include "command_harness.hpp"
#include "platform/base64.hpp"

#include <gtest/gtest.h>

#include <mutex>

using namespace vellumo;
using namespace vellumo::testing;
using app::Json;
using app::Reply;

namespace {

// An error reply need not hold a string, and get<std::string>() throws on another JSON type, so
// other values are shown as JSON text instead.
std::string text_of(const Reply& r) {
    return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
}

// Where the dialogs are not live, each command reads its arguments and answers
// a fixed value.
TEST(DialogCommandsWithoutNativeDialogs, AnswerTheirFixedTexts) {
    app::NoWindowHost host;
    CommandHarness h(host);
    files::register_dialog_commands(h.table);
    const std::string file = "Native file dialog not available — use the menu instead";
    const std::string save = "Native save dialog not available — use the menu instead";
    struct Case {
        const char* command;
        const char* args;
        bool error;
        Json answer;
    } cases[] = {
        {"open_pdf_dialog", R"({"currentFolder":"/home"})", true, file},
        {"open_pdfs_dialog", "{}", true, file},
        {"open_files_dialog", R"({"currentFolder":5})", true, file},
        {"open_image_dialog", "{}", true, file},
        {"open_images_dialog", "{}", true, file},
        {"open_certificate_dialog", "{}", true, file},
        {"save_pdf_dialog", R"({"data":"AAAA"})", true, save},
        {"save_pdf_dialog", R"({"data":"not even base64","defaultName":null,"currentFolder":"/tmp"})", true, save},
        {"save_pdf_dialog", R"({"defaultName":"a.pdf"})", true,
         "invalid args `data` for command `save_pdf_dialog`: command save_pdf_dialog missing required key data"},
        {"save_file_dialog", R"({"filterName":"Text","extensions":["txt"],"data":""})", true, save},
        {"save_file_dialog", R"({"filterName":"Text","data":""})", true,
         "invalid args `extensions` for command `save_file_dialog`: command save_file_dialog missing required key "
         "extensions"},
        {"choose_folder_dialog", R"({"title":null})", false, nullptr},
        {"choose_folder_dialog", R"({"currentFolder":"/tmp","title":"Pick"})", false, nullptr},
        {"print_pdf_portal", R"({"data":"AAAA"})", true, "Print portal is Linux-only — use print_pdf instead"},
        {"prepare_print_portal", "{}", true, "Print portal is Linux-only"},
        {"finish_print_portal", R"({"data":"AAAA"})", true, "Print portal is Linux-only"},
        {"finish_print_portal", "{}", true,
         "invalid args `data` for command `finish_print_portal`: command finish_print_portal missing required key "
         "data"},
        {"cancel_print_portal", "{}", false, nullptr},
    };
    // The cases show how far the arguments are read. A missing required key is reported ahead of
    // the fixed text, but a currentFolder of 5 or data that is not Base64 still gets the fixed
    // text. Choosing a folder and cancelling a print answer null without an error.
    for (const auto& c : cases) {
        const Reply r = h.call_raw(c.command, c.args);
        EXPECT_EQ(r.is_error(), c.error) << c.command << " " << c.args;
        EXPECT_EQ(r.value, c.answer) << c.command << " " << c.args;
    }
}

// A window whose dialogs answer what the test set, and which records what the
// commands asked for.
class ScriptedHost : public app::Host {
public:
    void emit(std::string_view, const Json&) override {}
    void present_main_window() override {}
    // With true here the commands go on to choose_files and choose_printer instead of answering
    // their fixed texts.
    bool has_native_dialogs() const override { return true; }
    // Answers at once, on the calling thread and with the lock held, so done must not call back
    // into this host: the mutex is not recursive. The request is stored before done runs, so a
    // test finds it in asked as soon as it has the reply.
    void choose_files(app::FileChooserRequest request, std::function<void(app::ChosenPaths)> done) override {
        std::lock_guard lock(m);
        asked.push_back(std::move(request));
        done(next_paths);
    }
    void choose_printer(app::PrintRequest request, std::function<void(app::PrintChoice)> done) override {
        std::lock_guard lock(m);
        print_requests.push_back(request);
        done(next_print);
    }
    std::mutex m;
    // An empty list stands for a dialog the user cancelled.
    app::ChosenPaths next_paths;
    app::PrintChoice next_print;
    std::vector<app::FileChooserRequest> asked;
    std::vector<app::PrintRequest> print_requests;
};

// The harness keeps a reference to host, so host must be declared before h and is destroyed after
// it.
struct LiveDialogs : ::testing::Test {
    ScriptedHost host;
    CommandHarness h{host};
    TempDir dir;
    LiveDialogs() { files::register_dialog_commands(h.table); }
};

}  // namespace

TEST_F(LiveDialogs, OpenDialogsAnswerThePickedFilesWithTheirBytes) {
    write_file(dir / "a.pdf", "%PDF-a");
    write_file(dir / "b.PNG", "png!");
    write_file(dir / "c.docx", "docx");
    host.next_paths = {(dir / "a.pdf").string()};
    Reply r = h.call("open_pdf_dialog", {{"currentFolder", dir.path().string()}});
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(r.value["path"], (dir / "a.pdf").string());
    EXPECT_EQ(r.value["name"], "a.pdf");
    // The value under $bytes is a pair of offset and length into r.bytes, where the content
    // travels beside the JSON. For a.pdf the length is 6.
    const auto ref = r.value["data"]["$bytes"];
    EXPECT_EQ(std::string(r.bytes.begin() + ref[0].get<int>(), r.bytes.begin() + ref[0].get<int>() + ref[1].get<int>()),
              "%PDF-a");
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, app::FileChooserRequest::Kind::OpenFile);
    EXPECT_EQ(host.asked[0].current_folder, dir.path().string());
    ASSERT_EQ(host.asked[0].filters.size(), 2u);
    EXPECT_EQ(host.asked[0].filters[0].name, "PDF and pictures");
    EXPECT_EQ(host.asked[0].filters[1].extensions, std::vector<std::string>{"pdf"});
    // The web view decodes no TIFF: no picker offers it.
    for (const char* command : {"open_pdf_dialog", "open_files_dialog", "open_images_dialog"}) {
        // A cancelled pick still leaves its request in asked, and the filters in that request are
        // what this loop looks at.
        host.next_paths = {};
        h.call(command, {{"currentFolder", nullptr}});
        for (const auto& filter : host.asked.back().filters)
            for (const auto& ext : filter.extensions) EXPECT_TRUE(ext != "tif" && ext != "tiff") << command;
    }

    // One file of each type; b.PNG also shows that the case of the extension does not matter.
    host.next_paths = {(dir / "a.pdf").string(), (dir / "b.PNG").string(), (dir / "c.docx").string()};
    r = h.call("open_files_dialog", {{"currentFolder", nullptr}});
    ASSERT_EQ(r.value.size(), 3u);
    EXPECT_EQ(r.value[0]["file_type"], "pdf");
    EXPECT_EQ(r.value[1]["file_type"], "image");
    EXPECT_EQ(r.value[2]["file_type"], "document");
    EXPECT_EQ(host.asked.back().kind, app::FileChooserRequest::Kind::OpenFiles);
    // A currentFolder of null reaches the host as no folder at all.
    EXPECT_FALSE(host.asked.back().current_folder);

    host.next_paths = {};
    EXPECT_EQ(h.call("open_image_dialog").value, nullptr) << "a cancelled single pick answers null";
    EXPECT_EQ(h.call("open_images_dialog").value, Json::array()) << "a cancelled multiple pick answers no files";

    // The file was picked but is gone when the command reads it, so the whole call fails and the
    // message names the path.
    host.next_paths = {(dir / "vanished.pdf").string()};
    r = h.call("open_pdfs_dialog");
    EXPECT_TRUE(r.is_error());
    EXPECT_EQ(r.value, "Could not read " + (dir / "vanished.pdf").string() + ": No such file or directory");
}

// Asked for parts, the Open dialog shelves a large file and answers its name
// and length; a small file, a caller that did not ask, and the dialogs that
// do not read in parts answer the bytes as before.
TEST_F(LiveDialogs, TheOpenDialogAnswersALargeFileInParts) {
    // The shelf is reached through free functions and not through the harness, so it is cleared of
    // what earlier tests may have left.
    app::clear_document_shelf();
    // Three bytes above the minimum for parts. The two replacements below put in as many
    // characters as they take out, 8 and 5, so the length stays the same while head and tail
    // become recognisable.
    std::string large(app::kPartsMinimum + 3, 'x');
    large.replace(0, 8, "%PDF-1.7");
    large.replace(large.size() - 5, 5, "%%EOF");
    write_file(dir / "large.pdf", large);
    write_file(dir / "small.pdf", "%PDF-small");

    // The bytes of a reply with a binary part (today's answer), checked whole.
    auto bytes_of = [](const Reply& r) {
        const auto ref = r.value["data"]["$bytes"];
        if (!ref.is_array()) return std::string("(not bytes: ") + r.value["data"].dump() + ")";
        return std::string(r.bytes.begin() + ref[0].get<long>(),
                           r.bytes.begin() + ref[0].get<long>() + ref[1].get<long>());
    };
    struct Case {
        const char* command;
        const char* file;
        // Null means that inParts is left out of the call, which must act like false.
        Json in_parts;
        bool shelved;
    } cases[] = {
        {"open_pdf_dialog", "large.pdf", true, true},     {"open_pdf_dialog", "large.pdf", false, false},
        {"open_pdf_dialog", "large.pdf", nullptr, false}, {"open_pdf_dialog", "small.pdf", true, false},
        {"open_image_dialog", "large.pdf", true, false},  {"open_certificate_dialog", "large.pdf", true, false},
    };
    for (const auto& c : cases) {
        const std::string trace = std::string(c.command) + " " + c.file + " inParts=" + c.in_parts.dump();
        host.next_paths = {(dir / c.file).string()};
        Json args = {{"currentFolder", nullptr}};
        if (!c.in_parts.is_null()) args["inParts"] = c.in_parts;
        const Reply r = h.call(c.command, args);
        ASSERT_FALSE(r.is_error()) << trace << ": " << r.value;
        EXPECT_EQ(r.value["path"], (dir / c.file).string()) << trace;
        EXPECT_EQ(r.value["name"], c.file) << trace;
        // The two branches differ in kind, so the expression makes a new string, a copy of large
        // in the first case. Binding it to a const reference keeps it alive until the end of the
        // round.
        const std::string& content = std::string(c.file) == "large.pdf" ? large : std::string("%PDF-small");
        if (!c.shelved) {
            EXPECT_EQ(bytes_of(r), content) << trace;
            continue;
        }
        EXPECT_TRUE(r.bytes.empty()) << trace << ": the file does not cross with the answer";
        // Just the length and the name: the content has to be fetched from the shelf by that name.
        ASSERT_EQ(r.value["data"].size(), 2u) << trace << ": " << r.value["data"];
        EXPECT_EQ(r.value["data"]["length"], large.size()) << trace;
        const std::string name = r.value["data"]["name"];
        // The end of a range is not included: 0 to 8 gives the first eight bytes, and size - 5 to
        // size the last five.
        const auto head = app::shelved_range(name, 0, 8);
        const auto tail = app::shelved_range(name, large.size() - 5, large.size());
        EXPECT_EQ(std::string(head.begin(), head.end()), "%PDF-1.7") << trace;
        EXPECT_EQ(std::string(tail.begin(), tail.end()), "%%EOF") << trace;
    }

    // The several-file dialog takes no parts: each file's bytes come with the list.
    host.next_paths = {(dir / "large.pdf").string(), (dir / "small.pdf").string()};
    const Reply list = h.call("open_pdfs_dialog", {{"inParts", true}});
    ASSERT_EQ(list.value.size(), 2u);
    // 10 is the length of %PDF-small, so both files came whole although inParts was true.
    EXPECT_EQ(list.bytes.size(), large.size() + 10);

    // A flag of the wrong type is refused before any dialog shows.
    const auto asked = host.asked.size();
    const Reply wrong = h.call("open_pdf_dialog", {{"inParts", "yes"}});
    EXPECT_TRUE(wrong.is_error());
    EXPECT_NE(text_of(wrong).find("inParts"), std::string::npos) << text_of(wrong);
    // An unchanged count proves that the host was never asked.
    EXPECT_EQ(host.asked.size(), asked);
}

TEST_F(LiveDialogs, SaveDialogsWriteTheDocumentThemselves) {
    const auto target = dir / "saved.pdf";
    write_file(target, "old");
    host.next_paths = {target.string()};
    // The suggested name keeps only the last part of defaultName, Report.pdf. The data decodes to
    // the eight bytes %PDF-1.7, which replace the old content.
    Reply r = h.call("save_pdf_dialog", {{"defaultName", "/somewhere/Report.pdf"}, {"data", "JVBERi0xLjc="}});
    EXPECT_EQ(r.value, target.string());
    EXPECT_EQ(read_file(target), "%PDF-1.7");
    EXPECT_EQ(host.asked.back().kind, app::FileChooserRequest::Kind::SaveFile);
    EXPECT_EQ(host.asked.back().suggested_name, "Report.pdf");

    host.next_paths = {(dir / "export.txt").string()};
    r = h.call("save_file_dialog",
               {{"defaultName", nullptr}, {"filterName", "TXT"}, {"extensions", {"txt", "text"}}, {"data", "aGk="}});
    EXPECT_EQ(r.value, (dir / "export.txt").string());
    EXPECT_EQ(read_file(dir / "export.txt"), "hi");
    // With a defaultName of null the command makes up a name, here file.txt for the extensions txt
    // and text.
    EXPECT_EQ(host.asked.back().suggested_name, "file.txt");
    ASSERT_EQ(host.asked.back().filters.size(), 1u);
    EXPECT_EQ(host.asked.back().filters[0].name, "TXT");

    // Bad Base64 fails before any dialog shows.
    const auto asked = host.asked.size();
    // The same text as above without its closing equals sign: eleven characters are not a multiple
    // of four, and missing padding is not forgiven.
    r = h.call("save_pdf_dialog", {{"data", "JVBERi0xLjc"}});
    EXPECT_TRUE(r.is_error());
    EXPECT_EQ(text_of(r).rfind("Failed to decode data: ", 0), 0u) << text_of(r);
    EXPECT_EQ(host.asked.size(), asked);

    host.next_paths = {};
    EXPECT_EQ(h.call("save_pdf_dialog", {{"data", ""}}).value, nullptr);
    EXPECT_EQ(host.asked.back().suggested_name, "document.pdf");

    // The folder does not exist, so the write fails after the dialog has answered. Unlike the read
    // error above, this message leaves out the path.
    host.next_paths = {(dir / "missing" / "x.pdf").string()};
    EXPECT_EQ(h.call("save_pdf_dialog", {{"data", ""}}).value, "Failed to write file: No such file or directory");
}

TEST_F(LiveDialogs, ChooseFolderAnswersThePathOrNull) {
    host.next_paths = {dir.path().string()};
    EXPECT_EQ(h.call("choose_folder_dialog", {{"currentFolder", "/tmp"}, {"title", "Output"}}).value,
              dir.path().string());
    EXPECT_EQ(host.asked.back().kind, app::FileChooserRequest::Kind::ChooseFolder);
    EXPECT_EQ(host.asked.back().title, "Output");
    host.next_paths = {};
    EXPECT_EQ(h.call("choose_folder_dialog", {{"title", nullptr}}).value, nullptr);
}

TEST_F(LiveDialogs, PrintingGoesFromPreparationToTheChosenPrinter) {
    // A printer that writes files stands in for a real one here; CUPS itself is
    // exercised end to end against a virtual printer.
    const auto out = dir / "printed.pdf";
    host.next_print.cancelled = false;
    host.next_print.output_file = out.string();
    // Out of order on purpose: the reply below must list the pages as 1, 2, 3.
    host.next_print.page_ranges = {{2, 3}, {1, 1}};
    Reply r = h.call("prepare_print_portal");
    EXPECT_EQ(r.value, (Json{{"cancelled", false}, {"fallback", false}, {"pages", {1, 2, 3}}}));
    // Preparing lets the user choose pages in the dialog, because the document is not there yet;
    // print_pdf_portal, which brings its data along, asks without that choice.
    EXPECT_TRUE(host.print_requests.back().page_choice);
    EXPECT_EQ(h.call("finish_print_portal", {{"data", "JVBERi0xLjc="}}).value, nullptr);
    EXPECT_EQ(read_file(out), "%PDF-1.7");
    EXPECT_EQ(h.call("finish_print_portal", {{"data", "JVBERi0xLjc="}}).value, "Nothing is prepared for printing")
        << "a preparation prints once";

    // A second preparation, this time dropped by the cancel command, after which finishing must
    // fail just as it does after a completed print.
    EXPECT_EQ(h.call("prepare_print_portal").value["pages"], (Json{1, 2, 3}));
    EXPECT_EQ(h.call("cancel_print_portal").value, nullptr);
    EXPECT_EQ(h.call("finish_print_portal", {{"data", ""}}).value, "Nothing is prepared for printing");

    host.next_print.cancelled = true;
    // Cancelling in the dialog is an ordinary answer and not an error, and the page list is then
    // empty.
    EXPECT_EQ(h.call("prepare_print_portal").value,
              (Json{{"cancelled", true}, {"fallback", false}, {"pages", Json::array()}}));

    // Without this the check at the end could pass on the file left by the earlier print.
    std::filesystem::remove(out);
    host.next_print.cancelled = false;
    EXPECT_EQ(h.call("print_pdf_portal", {{"data", "JVBERi0xLjc="}}).value, nullptr);
    EXPECT_FALSE(host.print_requests.back().page_choice);
    EXPECT_EQ(read_file(out), "%PDF-1.7");

    host.next_print.output_file.reset();
    // With no output file the job goes to the named printer through CUPS. CUPS_SERVER points to a
    // socket that does not exist, so a print service running on the machine is not reached.
    host.next_print.printer = "no-such-printer-here";
    ::setenv("CUPS_SERVER", (dir / "no-cupsd.sock").c_str(), 1);
    r = h.call("print_pdf_portal", {{"data", "JVBERi0xLjc="}});
    ::unsetenv("CUPS_SERVER");
    EXPECT_TRUE(r.is_error());
    // Only the start is compared, since the rest of the message gives the reason for the refusal.
    EXPECT_EQ(text_of(r).rfind("The print job was refused: ", 0), 0u) << text_of(r);
}

TEST(PagesOfRanges, ExpandSortAndJoin) {
    using R = std::vector<std::pair<unsigned, unsigned>>;
    EXPECT_EQ(files::pages_of_ranges({}, 0), std::vector<unsigned>{});
    // Page 4 lies in two of the ranges but appears once in the result.
    EXPECT_EQ(files::pages_of_ranges(R{{3, 4}, {1, 1}, {4, 5}}, 0), (std::vector<unsigned>{1, 3, 4, 5}));
    // An end of 0 leaves the range open. It then runs to the page count in the second argument, 10
    // here, or to 9999 when that count is 0, as in the next check.
    EXPECT_EQ(files::pages_of_ranges(R{{8, 0}}, 10), (std::vector<unsigned>{8, 9, 10}));
    EXPECT_EQ(files::pages_of_ranges(R{{9998, 0}}, 0), (std::vector<unsigned>{9998, 9999}));
}

TEST(PagesOfRanges, AsCupsOption) {
    // A range of one page is written as a single number, and an open end becomes 2147483647, the
    // largest signed 32-bit integer.
    EXPECT_EQ(files::cups_page_ranges({{1, 3}, {5, 5}, {8, 0}}), "1-3,5,8-2147483647");
}

TEST(MergeFileType, ByExtension) {
    EXPECT_EQ(files::merge_file_type("/x/a.PDF"), "pdf");
    EXPECT_EQ(files::merge_file_type("/x/a.jpeg"), "image");
    EXPECT_EQ(files::merge_file_type("/x/a.tiff"), "image");
    EXPECT_EQ(files::merge_file_type("/x/a.TIF"), "image");
    EXPECT_EQ(files::merge_file_type("/x/notes.md"), "document");
    EXPECT_EQ(files::merge_file_type("/x/a.heic"), "document");
    // The dot belongs to the folder, not to the file name, so the file counts as having no
    // extension. Like notes.md and a.heic, it falls into the document type.
    EXPECT_EQ(files::merge_file_type("/x.pdf/noext"), "document");
}
