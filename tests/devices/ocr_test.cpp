/*
 * Checks the OCR code in two layers: functions that turn strings into results, then runs that
 * start real programs. The parsing tests build Tesseract TSV from `kHeader` and `row`, pass it to
 * `parse_tesseract_tsv` and compare text, boxes and confidences. The location tests work on
 * scratch folders and a made-up environment, so no installed Tesseract is needed for them. The run
 * tests need Ghostscript and Tesseract with English data and fail without them, as nothing skips.
 * Each run test creates its `PrivateTmp` first, so that its last check can count the temporary
 * files left behind.
 */
#include "devices/ocr.hpp"

#include "helpers.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace vellumo;
using namespace vellumo::devices;
using app::Json;

namespace {

// Names twelve tab-separated columns. One case below starts with a bare `h` line instead and is
// still read, so the parser may not depend on these names.
const std::string kHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

// Builds one row of twelve fields. `box` fills four of them, so it must hold left, top, width and
// height with three tabs between them. Page, line and word number are fixed at 1, so two lines of
// a paragraph differ only by their level 4 rows, and the parser has to start a line at such a row
// rather than at a new line number. `row(5, 1, 1, "10\t10\t100\t40", "90", "Hello")` gives 5, 1,
// 1, 1, 1, 1, 10, 10, 100, 40, 90, Hello.
std::string row(int level, int block, int par, const std::string& box, const std::string& conf,
                const std::string& text) {
    return std::to_string(level) + "\t1\t" + std::to_string(block) + "\t" + std::to_string(par) + "\t1\t1\t" + box +
           "\t" + conf + "\t" + text + "\n";
}

// A page of known text, drawn by Ghostscript at 300 dpi.
fixtures::Bytes page_picture(const fixtures::Scratch& s) {
    const auto png = s.dir / "page.png";
    // PostScript measures in points, 72 to the inch, from the lower left corner, so the line at y
    // 700 stands above the one at y 640 and is read first. The recognition test passes 2550 by
    // 3300 pixels, which is a page of 612 by 792 points at 300 dpi: 612 * 300 / 72 = 2550.
    const auto run = fixtures::run(
        "gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r300", "-o", png.string(), "-c",
               "/Helvetica findfont 28 scalefont setfont 72 700 moveto (Invoices are due within thirty days) show "
               "72 640 moveto (Payment by bank transfer only) show showpage"});
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // bytes. A failed run is recorded with Ghostscript's error output and the read is still tried.
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return s.read("page.png");
}

}  // namespace

TEST(TesseractTsv, GroupsRowsIntoParagraphsLinesAndWords) {
    // Row levels are 1 page, 2 block, 3 paragraph, 4 line and 5 word. The order of the rows is the
    // point of this input, since each word belongs to the line opened most recently.
    const std::string tsv = kHeader + row(1, 0, 0, "0\t0\t600\t400", "-1", "") +
                            row(2, 1, 0, "10\t10\t500\t100", "-1", "") + row(3, 1, 1, "10\t10\t500\t100", "-1", "") +
                            // A word before any line row of its paragraph is left out everywhere.
                            row(5, 1, 1, "0\t0\t1\t1", "99", "stray") + row(4, 1, 1, "10\t10\t300\t40", "-1", "") +
                            row(5, 1, 1, "10\t10\t100\t40", "90", "Hello") +
                            row(5, 1, 1, "120\t10\t100\t40", "-1", "  world ") +
                            row(4, 1, 1, "10\t60\t300\t40", "-1", "") + row(5, 1, 1, "10\t60\t50\t40", "80", "again") +
                            // A line of another block opens a paragraph with the line's box.
                            row(4, 2, 1, "5\t200\t50\t20", "-1", "") + row(5, 2, 1, "5\t200\t50\t20", "70.5", "new") +
                            // A paragraph without words is dropped.
                            row(3, 3, 1, "0\t300\t10\t10", "-1", "") + row(4, 3, 1, "0\t300\t10\t10", "-1", "") +
                            row(5, 3, 1, "0\t300\t10\t10", "50", "   ");
    // The size given here comes back unchanged as `image_width` and `image_height`; it differs
    // from the 600 by 400 of the page row, so the two cannot be confused.
    const OcrResult r = parse_tesseract_tsv(tsv, 640, 480);
    EXPECT_EQ(r.text, "Hello world again new");
    // The page mean leaves out the word read with -1: 240.5 / 3 is about 80.17. The paragraph mean
    // below counts that word as 0 and divides by all three of its words: 170 / 3 is about 56.67.
    // The two rules must stay apart.
    EXPECT_FLOAT_EQ(r.confidence, (90.0f + 80.0f + 70.5f) / 3.0f);
    ASSERT_EQ(r.paragraphs.size(), 2u);
    const auto& p = r.paragraphs[0];
    EXPECT_EQ(p.text, "Hello world again");
    EXPECT_FLOAT_EQ(p.confidence, (90.0f + 0.0f + 80.0f) / 3.0f) << "a word read with -1 counts as 0";
    // Rows give left, top, width and height, while results hold two corners: 10 + 500 = 510 and 10
    // + 100 = 110.
    EXPECT_EQ((std::vector<float>{p.x0, p.y0, p.x1, p.y1}), (std::vector<float>{10, 10, 510, 110}));
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].text, "Hello world");
    // The row held the word with blanks around it, so this also proves the trimming.
    EXPECT_EQ(p.lines[0].words[1].text, "world");
    EXPECT_EQ(p.lines[0].words[1].confidence, 0.0f);
    EXPECT_EQ((std::vector<float>{p.lines[0].words[1].x0, p.lines[0].words[1].x1}), (std::vector<float>{120, 220}));
    EXPECT_EQ(r.paragraphs[1].text, "new");
    // No level 3 row came before this paragraph, so its box is that of the line that opened it: 5
    // + 50 = 55 and 200 + 20 = 220.
    EXPECT_EQ((std::vector<float>{r.paragraphs[1].x0, r.paragraphs[1].y0, r.paragraphs[1].x1, r.paragraphs[1].y1}),
              (std::vector<float>{5, 200, 55, 220}));
    EXPECT_EQ(r.image_width, 640u);
    EXPECT_EQ(r.image_height, 480u);
}

TEST(TesseractTsv, OddRowsAreIgnoredNotFatal) {
    struct Case {
        const char* what;
        std::string tsv;
        std::string text;
        std::size_t paragraphs;
    };
    // Opens a paragraph and a line, so that the outcome depends on the last row alone. Where a
    // case expects no paragraphs, that row was ignored and the opened paragraph was dropped for
    // having no words.
    const std::string line = row(3, 1, 1, "0\t0\t9\t9", "-1", "") + row(4, 1, 1, "0\t0\t9\t9", "-1", "");
    // The text is all that follows the eleventh tab, which is why a tab inside the word survives,
    // while a row with one field too few is skipped.
    const Case cases[] = {
        {"only the header", kHeader, "", 0},
        {"nothing at all", "", "", 0},
        {"a row of 11 fields", kHeader + line + "5\t1\t1\t1\t1\t1\t0\t0\t1\t1\t90\n", "", 0},
        {"a tab inside the word", kHeader + line + row(5, 1, 1, "0\t0\t1\t1", "90", "a\tb"), "a\tb", 1},
        {"a level that is not a number", kHeader + line + "x5\t1\t1\t1\t1\t1\t0\t0\t1\t1\t90\tword\n", "", 0},
        {"CR LF rows and no final line feed",
         "h\r\n3\t1\t1\t1\t0\t0\t0\t0\t9\t9\t-1\t\r\n4\t1\t1\t1\t1\t0\t0\t0\t9\t9\t-1\t\r\n"
         "5\t1\t1\t1\t1\t1\t0\t0\t1\t1\t+9.5e1\tlast",
         "last", 1},
        {"a confidence that is not a number", kHeader + line + row(5, 1, 1, "0\t0\t1\t1", "n/a", "w"), "w", 1},
    };
    for (const auto& c : cases) {
        const OcrResult r = parse_tesseract_tsv(c.tsv, 1, 1);
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.paragraphs.size(), c.paragraphs) << c.what;
    }
    // These two checks pick their cases by position, so a case inserted before them shifts the
    // indexes. Here `+9.5e1` has to be read as 95, with both the sign and the exponent.
    EXPECT_FLOAT_EQ(parse_tesseract_tsv(cases[5].tsv, 1, 1).confidence, 95.0f);
    // With no readable confidence there is nothing to average, and the result must be 0 rather
    // than a division by zero.
    EXPECT_EQ(parse_tesseract_tsv(cases[6].tsv, 1, 1).confidence, 0.0f) << "an unreadable confidence is left out";
}

TEST(TesseractTsv, AHugeOutputIsReadInOnePass) {
    std::string tsv = kHeader + row(3, 1, 1, "0\t0\t9\t9", "-1", "") + row(4, 1, 1, "0\t0\t9\t9", "-1", "");
    for (int i = 0; i < 200000; ++i) tsv += row(5, 1, 1, "0\t0\t1\t1", "50", "w");
    const OcrResult r = parse_tesseract_tsv(tsv, 1, 1);
    ASSERT_EQ(r.paragraphs.size(), 1u);
    EXPECT_EQ(r.paragraphs[0].lines[0].words.size(), 200000u);
    // 200000 one-letter words with 199999 single spaces between them make 399999 characters.
    EXPECT_EQ(r.text.size(), 2u * 200000 - 1);
    // The sum of 200000 times 50 is 10000000, which a float still holds exactly, so the mean shows
    // no rounding drift.
    EXPECT_FLOAT_EQ(r.confidence, 50.0f);
}

TEST(TesseractTsv, FloatsAreWrittenShortestAndNonFiniteAsNull) {
    // Widening 0.1f to double before printing would give 0.10000000149011612, so the text has to
    // be made from the float's own precision.
    EXPECT_EQ(float_json(0.1f).dump(), "0.1");
    EXPECT_EQ(float_json(96.25f).dump(), "96.25");
    EXPECT_EQ(float_json(91.83113f).dump(), "91.83113");
    // JSON has no way to write infinity or NaN, so both become null.
    EXPECT_EQ(float_json(std::numeric_limits<float>::infinity()), nullptr);
    EXPECT_EQ(float_json(std::nanf("")), nullptr);
    // The dump is compared as text, so the order of the keys is checked as well as their values.
    // An empty result still carries an empty array and a confidence of 0.0.
    const Json j = ocr_json(parse_tesseract_tsv(kHeader, 7, 9));
    EXPECT_EQ(j.dump(), R"({"text":"","confidence":0.0,"paragraphs":[],"image_width":7,"image_height":9})");
}

TEST(TesseractLanguages, ListingAndCodes) {
    // The heading is skipped, carriage returns and outer blanks are cut, and the blank line yields
    // no entry. The order of the listing is kept.
    EXPECT_EQ(parse_language_list("List of available languages in \"/x/\" (3):\r\neng\r\nosd\r\n\r\n  deu  \n"),
              (std::vector<std::string>{"eng", "osd", "deu"}));
    EXPECT_TRUE(parse_language_list("List of available languages (0):\n").empty());

    // `chi_sim` and `Fraktur` are not in this list and still pass, so a well-formed code need not
    // be installed to get through this check. `script/Latin` contains a slash and is listed.
    const std::vector<std::string> known = {"eng", "script/Latin"};
    for (const std::string ok : {"eng", "chi_sim", "Fraktur", "script/Latin"})
        EXPECT_EQ(fixtures::error_of([&] { check_ocr_languages({ok}, known); }), "<no error>") << ok;
    for (const std::string bad : {"../../../tmp/evil", "/etc/passwd", "eng+osd", "", "script/../x", "de u"})
        EXPECT_EQ(fixtures::error_of([&] {
                      // A valid code stands first, so each entry has to be checked, and the error
                      // must name the bad one.
                      check_ocr_languages({"eng", bad}, known);
                  }),
                  "Invalid OCR language: " + bad)
            << bad;
}

TEST(TesseractLocation, CandidatesAndLanguageData) {
    // Order is preference: a program shipped in a `binaries` folder comes first, and the bare
    // name, left to the PATH search, comes last.
    const auto candidates = tesseract_candidates();
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.back(), "tesseract");
    // 19 is the length of `/binaries/tesseract`. A shorter first candidate would make `substr`
    // throw instead of failing the comparison.
    EXPECT_EQ(candidates.front().substr(candidates.front().size() - 19), "/binaries/tesseract");

    fixtures::Scratch s;
    // The executable is never created; the search works from its path alone. The folders are then
    // added from the lowest priority to the highest, so each lookup shows the new one winning over
    // those already there. Creating them in another order would hide the later choices.
    const auto exe = s.dir / "app" / "bin" / "vellumo";
    std::filesystem::create_directories(s.dir / "app" / "share" / "tessdata");
    EXPECT_EQ(find_tessdata("tesseract", exe), (s.dir / "app" / "share" / "tessdata").string())
        << "the bare name has no folder: the search starts beside the executable";
    std::filesystem::create_directories(s.dir / "app" / "bin" / "tessdata");
    EXPECT_EQ(find_tessdata("tesseract", exe), (s.dir / "app" / "bin" / "tessdata").string());
    std::filesystem::create_directories(s.dir / "tools" / "tessdata");
    EXPECT_EQ(find_tessdata((s.dir / "tools" / "tesseract").string(), exe), (s.dir / "tools" / "tessdata").string())
        << "data beside the program wins";
    EXPECT_EQ(find_tessdata("tesseract", "/nowhere/bin/vellumo"), std::nullopt);
}

TEST(TesseractLocation, WindowsInstallPlaces) {
    // Two variables hold the same folder, and the expected list names it twice, so duplicates are
    // kept. The last value is not valid UTF-8 and must yield no candidate.
    std::map<std::string, std::string> vars = {{"ProgramFiles", "C:\\Program Files"},
                                               {"ProgramW6432", "C:\\Program Files"},
                                               {"LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local"},
                                               {"ProgramFiles(x86)", "bad \xFF"}};
    // Stands in for the environment. It holds `vars` by reference, so the erase further down is
    // seen by the next call: the two LOCALAPPDATA entries go and two of four remain.
    auto env = [&](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(tesseract_install_candidates(env),
              (std::vector<std::string>{"C:\\Program Files\\Tesseract-OCR\\tesseract.exe",
                                        "C:\\Program Files\\Tesseract-OCR\\tesseract.exe",
                                        "C:\\Users\\me\\AppData\\Local\\Programs\\Tesseract-OCR\\tesseract.exe",
                                        "C:\\Users\\me\\AppData\\Local\\Tesseract-OCR\\tesseract.exe"}));
    vars.erase("LOCALAPPDATA");
    EXPECT_EQ(tesseract_install_candidates(env).size(), 2u);
}

TEST(TesseractRun, RecognisesAPageLikeTesseractItself) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    const auto picture = page_picture(s);
    ASSERT_TRUE(probe_tesseract());
    const auto languages = list_tesseract_languages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "eng"), languages.end());

    // The empty language list leaves the choice of language to the code under test.
    const OcrResult r = recognise_image_text(picture, {}, 2550, 3300);
    EXPECT_EQ(r.text, "Invoices are due within thirty days Payment by bank transfer only");
    EXPECT_GT(r.confidence, 80.0f);

    // The same picture through tesseract by hand: the same words in the same boxes.
    const auto by_hand =
        fixtures::run("tesseract", {(s.dir / "page.png").string(), (s.dir / "hand").string(), "--psm", "3", "tsv"});
    ASSERT_EQ(by_hand.exit_status, 0) << by_hand.err;
    // Tesseract adds `.tsv` to the output base `hand` that it was given.
    std::istringstream rows(fixtures::as_text(s.read("hand.tsv")));
    std::string line;
    std::vector<std::vector<float>> hand_boxes;
    // Reads past the header line, which would otherwise be split like a data row.
    std::getline(rows, line);
    while (std::getline(rows, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        // The size test comes first because it guards the indexing after it. `std::getline` yields
        // no field after a final tab, so a row with empty text splits into 11 fields and is passed
        // over.
        if (f.size() == 12 && f[0] == "5" && !f[11].empty())
            hand_boxes.push_back({std::stof(f[6]), std::stof(f[7]), std::stof(f[6]) + std::stof(f[8]),
                                  std::stof(f[7]) + std::stof(f[9])});
    }
    std::vector<std::vector<float>> boxes;
    for (const auto& p : r.paragraphs)
        for (const auto& l : p.lines)
            for (const auto& w : l.words) boxes.push_back({w.x0, w.y0, w.x1, w.y1});
    // Compares order as well as values. Exact equality works because both sides add the same whole
    // pixel numbers.
    EXPECT_EQ(boxes, hand_boxes);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(TesseractRun, FailuresLeaveNothingBehind) {
    fixtures::PrivateTmp tmp;
    const auto not_a_picture =
        fixtures::error_of([] { recognise_image_text(fixtures::as_bytes("no picture"), {}, 1, 1); });
    // `rfind` with position 0 can match only at the start, so this tests a prefix; what follows it
    // is left open.
    EXPECT_EQ(not_a_picture.rfind("OCR failed: ", 0), 0u) << not_a_picture;
    // A malformed code is reported without the `OCR failed: ` prefix, even though the two bytes
    // are no picture either. The well-formed but unknown `zzz` below does get the prefix.
    EXPECT_EQ(fixtures::error_of([] {
                  recognise_image_text({1, 2}, {"eng", "../../x"}, 1, 1);
              }),
              "Invalid OCR language: ../../x");
    const auto unknown = fixtures::error_of([] { recognise_image_text({1, 2}, {"zzz"}, 1, 1); });
    EXPECT_EQ(unknown.rfind("OCR failed: ", 0), 0u) << unknown;
    EXPECT_EQ(tmp.leftovers(), 0u);
}
