#include "devices/conversions.hpp"

#include "helpers.hpp"
#include "platform/base64.hpp"
#include "platform/process.hpp"
#include "recording_host.hpp"
#include "tools/commands.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <thread>

using namespace vellumo;
using namespace vellumo::devices;
using namespace std::chrono_literals;

namespace {

// Gives -1 when qpdf fails, which equals no real page count, so a broken PDF fails the comparison
// in the caller.
int page_count(const fixtures::Bytes& pdf) {
    fixtures::Scratch s;
    s.write("x.pdf", pdf);
    const auto run = fixtures::run("qpdf", {"--show-npages", (s.dir / "x.pdf").string()});
    return run.exit_status == 0 ? std::stoi(run.out) : -1;
}

// The "-" sends the text to standard output. A PDF that cannot be read yields no words, and the
// callers' searches then fail.
std::string pdf_text(const fixtures::Bytes& pdf) {
    fixtures::Scratch s;
    s.write("x.pdf", pdf);
    return fixtures::run("pdftotext", {(s.dir / "x.pdf").string(), "-"}).out;
}

// Documents made by LibreOffice itself, with a profile of their own.
struct OfficeFiles {
    fixtures::Scratch s;
    // Ninety lines are enough to fill more than one page, which the round-trip test relies on. The
    // checks here use EXPECT because googletest's ASSERT macros return from the function and
    // cannot be used in a constructor.
    OfficeFiles() {
        std::string text;
        for (int i = 1; i <= 90; ++i) text += "Line " + std::to_string(i) + " of the quarterly letter\n";
        s.write("letter.txt", fixtures::as_bytes(text));
        s.write("sheet.csv", fixtures::as_bytes("Item,Amount\nPaper,12\nInk,30\n"));
        // LibreOffice allows one running instance per profile, so a separate profile keeps these
        // runs apart from any other instance.
        const std::string profile = "-env:UserInstallation=file://" + (s.dir / "profile").string();
        // Only the first entry spells out std::pair; the type of the whole list is deduced from
        // it.
        for (const auto& [target, input] :
             {std::pair{"docx", "letter.txt"}, {"odt", "letter.txt"}, {"xlsx", "sheet.csv"}}) {
            const auto run = fixtures::run("soffice", {profile, "--headless", "--convert-to", target, "--outdir",
                                                       s.dir.string(), (s.dir / input).string()});
            EXPECT_EQ(run.exit_status, 0) << run.err;
        }
    }
};

}  // namespace

TEST(Conversions, ExtensionsAreCleaned) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"Report.DOCX", "docx"}, {"archive.tar.doc", "doc"},  {"odd.d-oc", "doc"},           {"README", ""},
        {".profile", ""},        {"dir.d/file", ""},          {"C:\\x.y\\Notes.Txt", "txt"}, {"x.\xC3\xA9t", "t"},
        {"trailing.", ""},       {"kelvin.\xE2\x84\xAA", "k"}};
    for (const auto& c : cases) EXPECT_EQ(extension_of(c.name), c.ext) << c.name;
    // clean_extension drops the dot, the hyphen and the accented letter but keeps the capitals, so
    // lowering the case is a separate step.
    EXPECT_EQ(clean_extension(".Do-c\xC3\xA9x1"), "Docx1");
}

TEST(Conversions, RealLibreOfficeRoundTrips) {
    fixtures::PrivateTmp tmp;
    OfficeFiles files;
    ASSERT_EQ(find_libreoffice(), "libreoffice");
    EXPECT_EQ(detect_document_converter(office_probe()).dump(), R"({"available":true,"converter":"libreoffice"})");

    // The page count of the plain-text conversion is the yardstick: the docx and odt files hold
    // the same text and must come out equally long.
    const auto from_text = document_to_pdf(files.s.read("letter.txt"), "letter.txt", office_probe());
    const int pages = page_count(from_text);
    EXPECT_GE(pages, 2);
    EXPECT_NE(pdf_text(from_text).find("Line 90 of the quarterly letter"), std::string::npos);
    for (const char* name : {"letter.docx", "letter.odt"}) {
        const auto pdf = document_to_pdf(files.s.read(name), name, office_probe());
        EXPECT_EQ(page_count(pdf), pages) << name;
        EXPECT_NE(pdf_text(pdf).find("Line 1 of the quarterly letter"), std::string::npos) << name;
    }
    // The name passed along differs in case from the file on disk; the bytes are handed over
    // separately, so the name need not lead to a file.
    const auto sheet = document_to_pdf(files.s.read("sheet.xlsx"), "SHEET.XLSX", office_probe());
    EXPECT_EQ(page_count(sheet), 1);
    EXPECT_NE(pdf_text(sheet).find("Paper"), std::string::npos);

    // And back: the PDF imported as a word-processing file, which converts again.
    const auto docx = pdf_to_document(from_text, ".DOCX", office_probe());
    // A docx file is a ZIP archive, and those begin with "PK". Converting it once more shows that
    // it is also a readable document.
    EXPECT_EQ(fixtures::as_text(docx).substr(0, 2), "PK");
    EXPECT_NE(pdf_text(document_to_pdf(docx, "again.docx", office_probe())).find("quarterly letter"),
              std::string::npos);

    const auto markdown = text_to_pdf("# Title\n\nSome *text*.\n", true);
    EXPECT_EQ(page_count(markdown), 1);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Input and result would both be PDFs here, so the input could be mistaken for the result. Either
// a real conversion or an error is accepted; getting the same bytes back is not.
TEST(Conversions, APdfNeverComesBackAsItsOwnConversion) {
    fixtures::PrivateTmp tmp;
    const auto pdf = fixtures::pages_pdf(1);
    std::string answer;
    try {
        answer = fixtures::as_text(document_to_pdf(pdf, "scan.pdf", office_probe()));
    } catch (const app::CommandError& e) {
        answer = e.what();
    }
    EXPECT_NE(answer, fixtures::as_text(pdf));
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Conversions, WorksWhileTheUsersLibreOfficeIsOpen) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch home;
    const char* old_home = std::getenv("HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old_home ? old_home : "";
    ::setenv("HOME", home.dir.c_str(), 1);
    // The user's own LibreOffice, on the default profile of this HOME.
    const pid_t office = ::fork();
    // Parent and child both call setpgid, so the group exists whichever of them runs first. The
    // later kill with a negative id then reaches the wrapper and the real program it starts.
    if (office == 0) {
        ::setpgid(0, 0);
        ::execlp("soffice", "soffice", "--headless", "--norestore", "--nologo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(office, office);
    // Gives the other LibreOffice time to start and take hold of its profile before the conversion
    // begins.
    std::this_thread::sleep_for(3s);
    std::string text;
    for (int i = 0; i < 3; ++i) text += "Paragraph written while another LibreOffice runs\n";
    std::string result;
    // The error is kept as text so that the kill and the restoring of HOME still run, and so that
    // the final check can print it.
    try {
        result = pdf_text(text_to_pdf(text, false));
    } catch (const std::exception& e) {
        result = e.what();
    }
    ::kill(-office, SIGKILL);
    ::waitpid(office, nullptr, 0);
    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_NE(result.find("Paragraph written while another LibreOffice runs"), std::string::npos) << result;
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// First LibreOffice succeeds without writing a file and OnlyOffice has to take over; then a
// converter that hangs must be ended at its time-out.
TEST(Conversions, FallsToOnlyOfficeAndGivesUpOnHungConverters) {
    fixtures::PrivateTmp tmp;
    fixtures::StandIns stand_ins(true);
    const std::string log = (stand_ins.bin.dir / "log").string();
    // LibreOffice that answers but writes nothing; OnlyOffice that prints its
    // help with a failing status, and converts by copying.
    stand_ins.add("libreoffice", "[ \"$1\" = --version ] && exit 0\nexit 0");
    // The script logs one argument per line and takes them by position: format, input, output
    // folder. With --convert-to:pdf and document.txt it copies the input to document.pdf in that
    // folder.
    stand_ins.add("desktopeditors",
                  "[ \"$1\" = --help ] && { echo usage; exit 1; }\n"
                  "printf '%s\\n' \"$@\" > " +
                      log +
                      "\n"
                      "out=${3#--output-dir=}; n=${2##*/}; /bin/cp \"$2\" \"$out/${n%.*}.${1#--convert-to:}\"");
    // OnlyOffice is found even though its help ends with status 1, so a failing status does not
    // count as missing.
    EXPECT_EQ(find_onlyoffice(), "desktopeditors");
    EXPECT_EQ(fixtures::as_text(text_to_pdf("plain words", false)), "plain words");
    const std::string args = fixtures::as_text(stand_ins.bin.read("log"));
    EXPECT_EQ(args.rfind("--convert-to:pdf\n", 0), 0u) << args;
    EXPECT_NE(args.find("/vellumo_text_"), std::string::npos) << args;
    EXPECT_NE(args.find("/document.txt\n--output-dir="), std::string::npos) << args;
    // Detection still names LibreOffice, since it looks at whether the program answers and not at
    // whether its conversions succeed.
    EXPECT_EQ(detect_document_converter(office_probe()).dump(), R"({"available":true,"converter":"libreoffice"})");

    const auto sleeper = stand_ins.add("soffice-hung", "sleep 300");
    ConversionFolder f("vellumo_convert_", "input.docx", fixtures::as_bytes("x"), "input.pdf");
    const auto started = std::chrono::steady_clock::now();
    // A time-out is answered with an empty optional, not an exception. The program would sleep for
    // 300 seconds, so finishing within 120 shows that it was stopped.
    EXPECT_EQ(run_libreoffice_conversion(sleeper, Conversion::ToPdf, "pdf", f, 500ms), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 120s) << "ended at its time-out";
    const auto lo = libreoffice_arguments(f, Conversion::ImportPdf, "odt");
    ASSERT_EQ(lo.size(), 8u);
    EXPECT_EQ(lo[1], "-env:UserInstallation=file://" + f.profile().string()) << "a profile of this conversion's own";
    EXPECT_EQ(f.profile().parent_path(), f.folder());
    EXPECT_EQ(lo[2], "--infilter=writer_pdf_import");
    // Compares the start of the input path with the output folder. Were they the same folder, an
    // input that already carries the result's name could pass for the result.
    EXPECT_NE(lo[6], lo[7].substr(0, lo[6].size())) << "the output folder is not the input's";
}

TEST(Conversions, FolderTroubleLeavesNothingBehind) {
    fixtures::PrivateTmp tmp;
    // Without write permission on the folder, creating the work folder inside it fails.
    std::filesystem::permissions(tmp.scratch.dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto e = fixtures::error_of([] { text_to_pdf("x", false); });
    // Restored before the checks, so that the folder can be used and cleaned up normally again.
    std::filesystem::permissions(tmp.scratch.dir, std::filesystem::perms::owner_all);
    // Root is not held back by permission bits, so the message is expected for other users only.
    if (::geteuid() != 0) {
        EXPECT_EQ(e, "Failed to create temp directory: Permission denied");
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Conversions, BlanksInTheTemporaryFolderReachLibreOfficeWhole) {
    fixtures::Scratch s;
    const auto spaced = s.dir / "temp with blanks";
    std::filesystem::create_directories(spaced);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", spaced.c_str(), 1);
    std::string text;
    try {
        text = pdf_text(text_to_pdf("Blank-spaced folders work", false));
    } catch (const std::exception& e) {
        text = e.what();
    }
    // A variable that was not set before is removed again rather than left behind with an empty
    // value.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_NE(text.find("Blank-spaced folders work"), std::string::npos) << text;
    // The work folder was created in here, so an empty folder shows that it was removed.
    EXPECT_TRUE(std::filesystem::is_empty(spaced));
}

TEST(Conversions, AConverterThatWritesNothingNeverAnswersTheInput) {
    fixtures::PrivateTmp tmp;
    fixtures::StandIns stand_ins(true);
    // This script succeeds for every call, --version included, so LibreOffice counts as installed
    // and the failure lies in the missing output file.
    stand_ins.add("libreoffice", "exit 0");
    const auto pdf = fixtures::as_bytes("%PDF-1.7 the input itself");
    // LibreOffice is there and ran: the failure says so rather than asking to install it.
    EXPECT_EQ(fixtures::error_of([&] { document_to_pdf(pdf, "scan.PDF", office_probe()); }),
              "The conversion failed: LibreOffice wrote no document");
    EXPECT_EQ(fixtures::error_of([&] { pdf_to_document(pdf, "odt", office_probe()); }),
              "The conversion failed: LibreOffice wrote no document");
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// What failed, one row per way a converter that is there can fail; and the
// request to install one only when none is there.
TEST(Conversions, FailuresSayWhatFailed) {
    fixtures::PrivateTmp tmp;
    const auto pdf = fixtures::as_bytes("%PDF-1.7 x");
    // The expected texts tell three endings apart: a failing status, with what the program wrote
    // to standard error added; a signal, which the script sends to its own shell; and success
    // without a file.
    const struct {
        const char* libreoffice;  // the stand-in's body after --version; null: none installed
        std::string said;
    } cases[] = {
        {"echo 'Error: source file could not be loaded' >&2; exit 1",
         "The conversion failed: LibreOffice ended with status 1: Error: source file could not be loaded"},
        {"kill -9 $$", "The conversion failed: LibreOffice was ended by signal 9"},
        {"exit 0", "The conversion failed: LibreOffice wrote no document"},
        {nullptr, "No PDF converter available. Install Microsoft Word or LibreOffice."},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so that no row finds the script of the one before. The last row
        // adds none, and the search for a converter comes up empty.
        fixtures::StandIns stand_ins(true);
        if (c.libreoffice)
            stand_ins.add("libreoffice", std::string("[ \"$1\" = --version ] && exit 0\n") + c.libreoffice);
        // Both targets must give the same message, whichever steps the export to each one takes.
        for (const char* target : {"docx", "odt"})
            EXPECT_EQ(fixtures::error_of([&] { pdf_to_document(pdf, target, office_probe()); }), c.said) << target;
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// A PDF made by LibreOffice from `lines` lines of text, and its page count.
struct ReportPdf {
    fixtures::Scratch s;
    // Must stay below s: members are initialised in the order of their declaration, and this one
    // reads s.dir.
    std::string profile = "-env:UserInstallation=file://" + (s.dir / "profile").string();
    fixtures::Bytes pdf;
    int pages = 0;
    // The text is written first, converted into the same folder, read back and counted, so pages
    // describes exactly the bytes held in pdf.
    explicit ReportPdf(int lines) {
        std::string text;
        for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + " of the quarterly report\n";
        s.write("report.txt", fixtures::as_bytes(text));
        convert("pdf", "report.txt");
        pdf = s.read("report.pdf");
        pages = page_count(pdf);
    }
    // LibreOffice names the result after the input, so exported.docx becomes exported.pdf beside
    // it in the scratch folder.
    void convert(const char* target, const std::string& input) {
        const auto run = fixtures::run("soffice", {profile, "--headless", "--convert-to", target, "--outdir",
                                                   s.dir.string(), (s.dir / input).string()});
        EXPECT_EQ(run.exit_status, 0) << run.err;
    }
};

// A PDF of several pages exported to Word through LibreOffice keeps each page
// a page: read back by LibreOffice, as many pages as the PDF, the words in
// their order. (Exported straight from LibreOffice's PDF import, every page's
// text boxes were anchored to the first page.) On the way the window hears
// the stages in order: LibreOffice reading the PDF, the pages laid out up to
// the PDF's page count, LibreOffice writing the document.
TEST(Conversions, WordExportKeepsEachPageAndTellsItsStages) {
    fixtures::PrivateTmp tmp;
    ReportPdf report(150);
    // With fewer pages, text gathered on the wrong page would be harder to notice.
    ASSERT_GE(report.pages, 3);

    vellumo::testing::RecordingHost window;
    fixtures::DeviceCommands h(window);
    const auto reply =
        h.call("convert_pdf_to_document",
               {{"data", platform::base64_encode(report.pdf)}, {"targetExt", "docx"}, {"workId", "word-export-1"}});
    ASSERT_TRUE(reply.value.is_string()) << fixtures::text_of(reply);
    report.s.write("exported.docx", platform::base64_decode(reply.value.get<std::string>()));
    report.convert("pdf", "exported.docx");
    const auto back = report.s.read("exported.pdf");
    EXPECT_EQ(page_count(back), report.pages);
    const std::string words = pdf_text(back);
    std::size_t at = 0;
    for (int i = 1; i <= 150; ++i) {
        const auto found = words.find("Line " + std::to_string(i) + " of the quarterly report", at);
        ASSERT_NE(found, std::string::npos) << "line " << i << " missing or out of order";
        at = found;
    }

    std::vector<std::string> stages;
    std::size_t last_page = 0, total = 0;
    for (const auto& [name, payload] : window.events()) {
        ASSERT_EQ(name, tools::kWorkProgressEvent);
        EXPECT_EQ(payload["workId"], "word-export-1");
        const std::string stage = payload["stage"];
        // Repeats in a row are folded into one entry. A stage that came back later would add a
        // fourth entry and fail the comparison below.
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
        if (stage == kStagePages) {
            // The count must rise with each report, and since last_page starts at 0 the first
            // report is at least 1. The other two stages have no count and send zeros.
            EXPECT_GT(payload["done"].get<std::size_t>(), last_page) << "pages in order";
            last_page = payload["done"];
            total = payload["total"];
        } else {
            EXPECT_EQ(payload["done"], 0);
            EXPECT_EQ(payload["total"], 0);
        }
    }
    EXPECT_EQ(stages, (std::vector<std::string>{kStageImport, kStagePages, kStageExport}));
    EXPECT_EQ(last_page, static_cast<std::size_t>(report.pages)) << "the last step is the PDF's page count";
    EXPECT_EQ(total, static_cast<std::size_t>(report.pages));

    // Without a work name the window hears nothing.
    const std::size_t heard = window.events().size();
    const auto quiet =
        h.call("convert_pdf_to_document", {{"data", platform::base64_encode(report.pdf)}, {"targetExt", "odt"}});
    EXPECT_TRUE(quiet.value.is_string()) << fixtures::text_of(quiet);
    EXPECT_EQ(window.events().size(), heard);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Cancel while LibreOffice reads a long PDF: the conversion fails at once as
// cancelled, no other converter is tried (nothing falls back to another
// route), and no LibreOffice process and no work folder is left.
TEST(Conversions, ACancelledWordExportLeavesNoLibreOffice) {
    fixtures::PrivateTmp tmp;
    // Long enough that the import is still running when the cancel arrives.
    ReportPdf report(6000);
    ASSERT_GE(report.pages, 50);
    // Work folders start with this path, and LibreOffice gets paths inside them as arguments, so
    // its processes can be recognised by it.
    const std::string marker = tmp.scratch.dir.string() + "/vellumo_convert_";

    std::mutex m;
    std::vector<std::string> stages;
    std::string error;
    std::thread work([&] {
        // Gives the work on this thread a name; the test's own thread uses the same name to cancel
        // it.
        const tools::WorkScope scope("word-cancel-1");
        error = fixtures::error_of([&] {
            pdf_to_document(report.pdf, "docx", office_probe(), [&](std::string_view stage, std::size_t, std::size_t) {
                std::lock_guard lock(m);
                if (stages.empty() || stages.back() != stage) stages.emplace_back(stage);
            });
        });
    });
    // LibreOffice's real program (below its wrapper) at work on the import.
    bool running = false;
    // Waits up to 600 times 100 ms, about a minute. It looks for soffice.bin because the wrapper
    // script alone does not show that the import has begun.
    for (int i = 0; i < 600 && !running; ++i) {
        for (pid_t p : fixtures::processes_naming(marker))
            if (fixtures::parent_and_name(p).second.find("soffice.bin") != std::string::npos) running = true;
        if (!running) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(running) << "LibreOffice never started";
    EXPECT_TRUE(platform::cancel_work("word-cancel-1"));
    // After the join the worker is finished, so error and stages can be read without the lock.
    work.join();
    EXPECT_EQ(error, "The operation was cancelled");
    // Only the import was reported, so the cancel stopped the work before any page was laid out.
    EXPECT_EQ(stages, (std::vector<std::string>{kStageImport}));
    EXPECT_EQ(fixtures::processes_naming(marker), std::vector<pid_t>{});
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Blank pages are pages too, the last one included: a PDF whose second and
// last pages are blank (made by Ghostscript) comes back with all four, each
// text on its own page, and the pages laid out count to four.
TEST(Conversions, WordExportKeepsBlankPagesToTheLast) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    // Each showpage ends a page, so two in a row leave an empty one: text, blank, text, blank.
    const auto made = fixtures::run(
        "gs", {"-q", "-dSAFER", "-sDEVICE=pdfwrite", "-o", (s.dir / "blanks.pdf").string(), "-c",
               "/Helvetica findfont 20 scalefont setfont 72 700 moveto (Opening words) show showpage showpage "
               "72 700 moveto (Closing words) show showpage showpage"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const auto pdf = s.read("blanks.pdf");
    ASSERT_EQ(page_count(pdf), 4);
    std::size_t last = 0, total = 0;
    const auto docx =
        pdf_to_document(pdf, "docx", office_probe(), [&](std::string_view stage, std::size_t done, std::size_t count) {
            // Each report overwrites the last, so the final step and its total are what remain.
            if (stage == kStagePages) last = done, total = count;
        });
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(total, 4u);
    s.write("blanks.docx", docx);
    // The result goes to a folder of its own because it is named blanks.pdf too and would
    // otherwise replace the original.
    const auto run = fixtures::run(
        "soffice", {"-env:UserInstallation=file://" + (s.dir / "profile").string(), "--headless", "--convert-to", "pdf",
                    "--outdir", (s.dir / "back").string(), (s.dir / "blanks.docx").string()});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const auto back = (s.dir / "back" / "blanks.pdf").string();
    EXPECT_EQ(page_count(s.read("back/blanks.pdf")), 4);
    // The same number as first and last page limits pdftotext to that single page.
    auto page_text = [&](int page) {
        return fixtures::run("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), back, "-"}).out;
    };
    EXPECT_NE(page_text(1).find("Opening words"), std::string::npos);
    // pdftotext ends a page with a form feed, so a blank page may hold that and white space but
    // nothing else.
    EXPECT_EQ(page_text(2).find_first_not_of(" \n\f"), std::string::npos);
    EXPECT_NE(page_text(3).find("Closing words"), std::string::npos);
    EXPECT_EQ(tmp.leftovers(), 0u);
}
