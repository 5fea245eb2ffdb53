#include "tools/page_texts.hpp"

#include "app/reply.hpp"
#include "command_harness.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"
#include "tools/commands.hpp"
#include "tools/fake_program.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

using namespace vellumo;
using namespace vellumo::tools;
using fixtures::Bytes;

namespace {

using fixtures::error_of;

Bytes read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// `pages` pages of Ghostscript's, page n saying "Page n of the ledger" and,
// on every third page, a line with a ligature-free accented word.
Bytes ghostscript_pages(const fixtures::Scratch& s, int pages) {
    std::ofstream(s.dir / "pages.ps") << "/Helvetica findfont 12 scalefont setfont\n"
                                         "1 1 "
                                      << pages
                                      << " { /n exch def 72 700 moveto (Page ) show n 10 string cvs show"
                                         " ( of the ledger) show\n"
                                         "  n 3 mod 0 eq { 72 680 moveto (third line here) show } if showpage } for\n";
    const auto run =
        fixtures::run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                             "-sOutputFile=" + (s.dir / "gs.pdf").string(), (s.dir / "pages.ps").string()});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return read_file(s.dir / "gs.pdf");
}

// Three pages of LibreOffice Writer's, with page breaks, an accented word and a
// ligature ("office").
Bytes libreoffice_pages(const fixtures::Scratch& s) {
    std::ofstream(s.dir / "writer.html")
        << "<html><body><p>First page: the quarterly ledger.</p>"
           "<p style=\"page-break-before: always\">Second page: caf\xC3\xA9 and office hours.</p>"
           "<p style=\"page-break-before: always\">Third page: nothing else.</p></body></html>";
    const auto run = fixtures::run(
        "libreoffice", {"-env:UserInstallation=file://" + (s.dir / "profile").string(), "--headless", "--convert-to",
                        "pdf:writer_pdf_Export", "--outdir", s.dir.string(), (s.dir / "writer.html").string()});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return read_file(s.dir / "writer.pdf");
}

// What pdftotext gives for the whole document, split at its form feeds.
std::vector<std::string> whole_document_texts(const fixtures::Scratch& s, const Bytes& doc) {
    const auto path = s.write("whole.pdf", doc);
    const auto run = fixtures::run("pdftotext", {"-q", "-raw", "-enc", "UTF-8", path.string(), "-"});
    std::vector<std::string> pages;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\f', at)) != std::string::npos; at = end + 1)
        pages.push_back(run.out.substr(at, end - at));
    return pages;
}

}  // namespace

TEST(PageTexts, RangesReadInParallelAreTheTextsPdftotextGivesPerPage) {
    fixtures::Scratch s;
    const std::vector<std::pair<std::string, Bytes>> documents = {{"Ghostscript", ghostscript_pages(s, 40)},
                                                                  {"LibreOffice", libreoffice_pages(s)}};
    for (const auto& [producer, doc] : documents) {
        SCOPED_TRACE(producer);
        fixtures::PrivateTmp tmp;
        const auto whole = whole_document_texts(s, doc);
        ASSERT_FALSE(whole.empty());
        const auto opened = open_page_texts(doc);
        EXPECT_EQ(opened.pages, whole.size());
        // Ranges of 7 pages, read at once on several threads.
        std::vector<std::future<std::vector<std::string>>> reads;
        for (std::size_t first = 1; first <= opened.pages; first += 7)
            reads.push_back(std::async(std::launch::async, [&, first] {
                return read_page_texts(opened.id, first, std::min(opened.pages, first + 6));
            }));
        std::vector<std::string> pages;
        for (auto& r : reads)
            for (auto& page : r.get()) pages.push_back(page);
        EXPECT_EQ(pages, whole);
        EXPECT_EQ(tmp.leftovers(), 1u);
        EXPECT_TRUE(close_page_texts(opened.id));
        EXPECT_FALSE(close_page_texts(opened.id));
        EXPECT_EQ(tmp.leftovers(), 0u);
        EXPECT_EQ(error_of([&] { read_page_texts(opened.id, 1, 1); }), "The document's text is no longer open");
    }
    // What each producer's pages say, where they say it.
    fixtures::PrivateTmp tmp;
    const auto gs = open_page_texts(documents[0].second);
    const auto page = read_page_texts(gs.id, 9, 10);
    EXPECT_EQ(page[0], "Page 9 of the ledger\nthird line here\n");
    EXPECT_EQ(page[1], "Page 10 of the ledger\n");
    const auto lo = open_page_texts(documents[1].second);
    const auto lo_pages = read_page_texts(lo.id, 1, 3);
    EXPECT_NE(lo_pages[0].find("the quarterly ledger"), std::string::npos) << lo_pages[0];
    EXPECT_NE(lo_pages[1].find("caf\xC3\xA9"), std::string::npos) << lo_pages[1];
    EXPECT_EQ(lo_pages[2].find("ledger"), std::string::npos) << lo_pages[2];
    close_page_texts(gs.id);
    close_page_texts(lo.id);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(PageTexts, WhatCannotBeReadIsAClearErrorAndLeavesNothing) {
    fixtures::Scratch s;
    const Bytes doc = ghostscript_pages(s, 5);
    const auto locked_path = s.dir / "locked.pdf";
    ASSERT_EQ(fixtures::run("qpdf", {"--encrypt", "user", "owner", "256", "--", (s.dir / "gs.pdf").string(),
                                     locked_path.string()})
                  .exit_status,
              0);
    const Bytes locked = read_file(locked_path);
    fixtures::PrivateTmp tmp;
    const std::size_t before = open_page_text_count();
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"truncated", Bytes(doc.begin(), doc.begin() + std::ptrdiff_t(doc.size() / 3)),
         "Could not read the document's text: Syntax Error: Couldn't read xref table"},
        {"not a PDF", fixtures::as_bytes("just words, no PDF at all"),
         "Could not read the document's text: Syntax Error: Couldn't read xref table"},
        {"locked by a password", locked, "Could not read the document's text: Command Line Error: Incorrect password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of([&] { open_page_texts(c.bytes); }), c.error);
        EXPECT_EQ(tmp.leftovers(), 0u);
        EXPECT_EQ(open_page_text_count(), before);
    }
    // A range outside the document, or too long, is refused before anything runs.
    const auto opened = open_page_texts(doc);
    EXPECT_EQ(error_of([&] { read_page_texts(opened.id, 0, 2); }),
              "Pages 0 to 2 are not pages of the document (1 to 5)");
    EXPECT_EQ(error_of([&] { read_page_texts(opened.id, 4, 6); }),
              "Pages 4 to 6 are not pages of the document (1 to 5)");
    EXPECT_EQ(error_of([&] { read_page_texts(opened.id, 3, 2); }),
              "Pages 3 to 2 are not pages of the document (1 to 5)");
    close_page_texts(opened.id);
    // No pdftotext or pdfinfo is left running.
    EXPECT_TRUE(fixtures::processes_naming(tmp.scratch.dir.string()).empty());
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(PageTexts, OpeningMoreThanTheLimitClosesTheOldest) {
    fixtures::Scratch s;
    const Bytes doc = ghostscript_pages(s, 2);
    fixtures::PrivateTmp tmp;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < kOpenPageTexts + 1; ++i) {
        Bytes other = doc;  // a document of its own: a comment after its end
        const std::string tail = "%" + std::to_string(i) + "\n";
        other.insert(other.end(), tail.begin(), tail.end());
        ids.push_back(open_page_texts(other).id);
    }
    EXPECT_EQ(tmp.leftovers(), kOpenPageTexts);
    EXPECT_EQ(error_of([&] { read_page_texts(ids[0], 1, 1); }), "The document's text is no longer open");
    EXPECT_EQ(read_page_texts(ids.back(), 2, 2), std::vector<std::string>{"Page 2 of the ledger\n"});
    for (const auto& id : ids) close_page_texts(id);
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// Two readers of the same bytes (a search begun again, the find bar and the
// find-and-replace dialog) read one copy; it goes with the last of them.
TEST(PageTexts, ReadersOfTheSameDocumentShareOneCopy) {
    fixtures::Scratch s;
    const Bytes doc = ghostscript_pages(s, 3);
    fixtures::PrivateTmp tmp;
    const auto first = open_page_texts(doc);
    const auto second = open_page_texts(doc);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(second.pages, 3u);
    EXPECT_EQ(tmp.leftovers(), 1u);
    Bytes other = doc;
    other.push_back('\n');
    const auto third = open_page_texts(other);
    EXPECT_EQ(tmp.leftovers(), 2u) << "other bytes have a copy of their own";
    EXPECT_TRUE(close_page_texts(first.id));
    EXPECT_EQ(read_page_texts(second.id, 3, 3), std::vector<std::string>{"Page 3 of the ledger\nthird line here\n"});
    EXPECT_TRUE(close_page_texts(second.id));
    EXPECT_TRUE(close_page_texts(third.id));
    EXPECT_EQ(tmp.leftovers(), 0u);
}

namespace {

// `pages` pages, each drawing one form of the text block `lines` 100 times.
Bytes pages_drawing_form(int pages, const std::string& lines) {
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p) kids += std::to_string(6 + p) + " 0 R ";
    objs.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objs.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objs.push_back(fixtures::stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F 3 0 R >> >>", lines));
    std::string draws;
    for (int i = 0; i < 100; ++i) draws += "/X Do\n";
    objs.push_back(fixtures::stream("", draws));
    for (int p = 0; p < pages; ++p)
        objs.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 4 0 R >> >> "
            "/Contents 5 0 R >>");
    return fixtures::make_pdf(objs);
}

// `pages` pages, each drawing a form of 40 lines of text 100 times: some 50 KB
// of text a page (as much as pdftotext keeps) from a few kilobytes, each line
// naming "needle" once.
Bytes wordy_pages(int pages) {
    std::string lines = "BT /F 1 Tf 12 TL 36 780 Td ";
    for (int i = 0; i < 40; ++i)
        lines += "(needle and a hundred characters of filler text to make the page long, long, long. ) '\n";
    lines += "ET";
    return pages_drawing_form(pages, lines);
}

// The pdfinfo and pdftotext runs reading from `folder`, with their memory limits.
std::vector<std::uint64_t> text_runs_in(const std::filesystem::path& folder) {
    std::vector<std::uint64_t> limits;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // A run may end while it is read: its files then fail to read (ESRCH,
        // thrown by the stream buffer), and it is no longer running.
        try {
            std::string name;
            std::getline(std::ifstream(e.path() / "comm"), name);
            if (name != "pdftotext" && name != "pdfinfo") continue;
            std::ifstream cmdline(e.path() / "cmdline");
            const std::string args((std::istreambuf_iterator<char>(cmdline)), {});
            if (args.find(folder.string()) == std::string::npos) continue;
            std::ifstream f(e.path() / "limits");
            for (std::string line; std::getline(f, line);)
                if (line.rfind("Max address space", 0) == 0) {
                    std::istringstream words(line.substr(17));
                    std::string soft;
                    words >> soft;
                    limits.push_back(soft == "unlimited" ? ~std::uint64_t{0} : std::stoull(soft));
                }
        } catch (const std::ios_base::failure&) {
            continue;
        }
    }
    return limits;
}

}  // namespace

// Three searches of a document whose pages each give much text,
// all at once: every pdftotext of theirs shares one budget (never more than
// kPageTextRuns running, their memory limits together within
// kPageTextMemoryTotal), and every page's text comes whole.
TEST(PageTexts, EverySearchSharesOneBudgetOfProgramsAndMemory) {
    fixtures::PrivateTmp tmp;
    const Bytes doc = wordy_pages(24);
    std::vector<OpenedPageTexts> searches;
    for (int i = 0; i < 3; ++i) searches.push_back(open_page_texts(doc));
    std::atomic<bool> done{false};
    std::size_t most_runs = 0;
    std::uint64_t most_memory = 0;
    std::thread watch([&] {
        while (!done) {
            const auto runs = text_runs_in(tmp.scratch.dir);
            most_runs = std::max(most_runs, runs.size());
            std::uint64_t sum = 0;
            for (auto l : runs) sum += l;
            most_memory = std::max(most_memory, sum);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::future<std::size_t>> reads;
    for (const auto& search : searches)
        for (std::size_t first = 1; first <= 24; first += 2)
            reads.push_back(std::async(std::launch::async, [&, first] {
                std::size_t needles = 0;
                for (const auto& page : read_page_texts(search.id, first, first + 1)) {
                    EXPECT_GT(page.size(), 40'000u);
                    for (std::size_t at = 0; (at = page.find("needle", at)) != std::string::npos; ++at) ++needles;
                }
                return needles;
            }));
    std::size_t needles = 0;
    for (auto& r : reads) needles += r.get();
    done = true;
    watch.join();
    std::size_t whole = 0;
    for (const auto& page : whole_document_texts(tmp.scratch, doc))
        for (std::size_t at = 0; (at = page.find("needle", at)) != std::string::npos; ++at) ++whole;
    EXPECT_GT(whole, 24u * 300);
    EXPECT_EQ(needles, 3 * whole);
    EXPECT_GT(most_runs, 0u) << "the watch saw the runs";
    EXPECT_LE(most_runs, kPageTextRuns);
    EXPECT_LE(most_memory, kPageTextMemoryTotal);
    for (const auto& search : searches) close_page_texts(search.id);
}

// A range that needs more memory than its share of the budget is read once
// more within kPageTextMemory, and its text comes; one that needs more than
// that is a clear error. The stand-in for pdftotext runs out of memory below
// the limit it is given and says what limit it ran under.
TEST(PageTexts, ARangeThatOutgrowsItsShareIsReadAgainWithinTheLargerLimit) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch s;
    const auto log = s.dir / "limits";
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const Bytes doc = ghostscript_pages(s, 2);
    for (const std::uint64_t needs : {kPageTextMemory, kPageTextMemory * 2}) {
        fixtures::fake_program(s.dir, "pdftotext",
                               "ulimit -v >> '" + log.string() + "'\nif [ \"$(ulimit -v)\" -lt " +
                                   std::to_string(needs / 1024) +
                                   " ]; then echo 'Out of memory' >&2; exit 1; fi\nprintf 'all of it\\f'");
        std::filesystem::remove(log);
        ::setenv("PATH", (s.dir.string() + ":" + old_path).c_str(), 1);
        const auto opened = open_page_texts(doc);
        if (needs == kPageTextMemory) {
            EXPECT_EQ(read_page_texts(opened.id, 1, 1), std::vector<std::string>{"all of it"});
        } else {
            EXPECT_EQ(error_of([&] { read_page_texts(opened.id, 1, 1); }),
                      "Could not read the document's text: Out of memory");
        }
        ::setenv("PATH", old_path.c_str(), 1);
        std::ifstream f(log);
        std::vector<std::string> limits;
        for (std::string line; std::getline(f, line);) limits.push_back(line);
        EXPECT_EQ(limits, (std::vector<std::string>{std::to_string(kPageTextShare / 1024),
                                                    std::to_string(kPageTextMemory / 1024)}));
        close_page_texts(opened.id);
    }
}

// The query is found as the page's own search finds it: letter case and
// compatibility forms ignored, any white space for a run of it, overlapping
// occurrences each.
TEST(PageTexts, TheQueryIsFoundAsThePageFindsIt) {
    struct Case {
        const char* query;
        std::string text;
        std::vector<std::string> hits;
    };
    const std::vector<Case> cases = {
        {"Ledger", "the LEDGER and the ledger", {"LEDGER", "ledger"}},
        {"quarterly  ledger", "quarterly\n  ledger, quarterlyledger", {"quarterly\n  ledger"}},
        {"aa", "aaaa", {"aa", "aa", "aa"}},
        // The ligature fi and full-width letters read as their plain letters.
        {"office",
         "of\xEF\xAC\x81"
         "ce and \xEF\xBD\x8F\xEF\xBD\x86\xEF\xBD\x86ice",
         {"of\xEF\xAC\x81"
          "ce",
          "\xEF\xBD\x8F\xEF\xBD\x86\xEF\xBD\x86ice"}},
        {"CAF\xC3\x89", "caf\xC3\xA9 au lait", {"caf\xC3\xA9"}},
        {"fi", "\xEF\xAC\x81", {"\xEF\xAC\x81"}},
        {"needle", "no such word", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto query = TextQuery::of(c.query);
        ASSERT_TRUE(query);
        std::vector<std::string> hits;
        query->each(c.text, [&](std::size_t a, std::size_t b) { hits.push_back(c.text.substr(a, b - a)); });
        EXPECT_EQ(hits, c.hits);
    }
    EXPECT_FALSE(TextQuery::of(" \t\n"));
}

// A page longer than the cap is sent cut and searched here, and the pages past
// the answer's cap are sent empty: the count over the answer is the count in
// the full texts, and what is sent stays within the caps.
// Pages of 100 draws of 50 lines of 14-point text (Poppler reads at most
// 50,000 characters of a page in letters narrower than 3 points): some 400 KB
// of text a page, "needle" on every fifth line.
Bytes long_pages(int pages) {
    std::string lines = "BT /F 14 Tf 15 TL 10 770 Td ";
    for (int i = 0; i < 50; ++i)
        lines += i % 5 ? "(quiet filler words quiet filler words quiet filler words quiet filler words ) '\n"
                       : "(needle filler words quiet filler words quiet filler words quiet filler words ) '\n";
    lines += "ET";
    return pages_drawing_form(pages, lines);
}

TEST(PageTexts, AnAnswerIsCappedAndItsCutPagesAreCountedInTheirFullText) {
    fixtures::PrivateTmp tmp;
    const Bytes doc = long_pages(30);
    const auto whole = whole_document_texts(tmp.scratch, doc);
    ASSERT_EQ(whole.size(), 30u);
    ASSERT_GT(whole[0].size(), kPageTextCap);
    ASSERT_GT(30 * kPageTextCap, kAnswerTextCap);
    const auto needles_in = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find("needle", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    std::size_t expected = 0;
    for (const auto& page : whole) expected += needles_in(page);
    const auto opened = open_page_texts(doc);
    auto range = read_page_texts(opened.id, 1, 30);
    close_page_texts(opened.id);
    const auto answer = capped_page_texts(range, 1, TextQuery::of("NEEDLE"));
    ASSERT_EQ(answer.texts.size(), 30u);
    std::size_t sent = 0;
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_LE(answer.texts[i].size(), kPageTextCap);
        EXPECT_TRUE(range[i].starts_with(answer.texts[i]));
        sent += answer.texts[i].size();
    }
    EXPECT_LE(sent, kAnswerTextCap);
    // Every page here is longer than the cap: each is cut, and past the
    // answer's cap sent empty.
    EXPECT_TRUE(answer.texts.back().empty());
    ASSERT_EQ(answer.cut.size(), 30u);
    std::size_t counted = 0;
    for (const auto& cut : answer.cut) {
        EXPECT_EQ(cut.length, range[cut.page - 1].size());
        ASSERT_TRUE(cut.count);
        counted += *cut.count;
        ASSERT_EQ(cut.hits.size(), 1u);
        EXPECT_EQ(cut.hits[0], std::make_pair(std::string("needle"), *cut.count));
    }
    EXPECT_EQ(counted, expected);
    // The same through the command the page calls.
    vellumo::testing::CommandHarness h;
    register_tools_commands(h.table);
    const auto opened_by_page = h.call("open_page_texts", {{"document", app::Json(doc)}});
    ASSERT_FALSE(opened_by_page.is_error()) << opened_by_page.value;
    const auto id = opened_by_page.value.value("id", "");
    const auto reply = h.call("read_page_texts", {{"id", id}, {"first", 1}, {"last", 30}, {"query", " Needle "}});
    ASSERT_FALSE(reply.is_error()) << reply.value;
    EXPECT_EQ(reply.value["texts"].size(), 30u);
    ASSERT_EQ(reply.value["cut"].size(), 30u);
    std::size_t by_command = 0;
    for (const auto& cut : reply.value["cut"]) {
        by_command += cut["count"].get<std::size_t>();
        EXPECT_EQ(cut["hits"][0]["text"], "needle");
    }
    EXPECT_EQ(by_command, expected);
    const auto plain = h.call("read_page_texts", {{"id", id}, {"first", 2}, {"last", 2}});
    EXPECT_FALSE(plain.value["cut"][0].contains("count")) << plain.value;
    h.call("close_page_texts", {{"id", id}});
    // A short page is sent whole; a long one of two-byte letters is cut at a letter's start.
    std::string accents;
    while (accents.size() <= kPageTextCap) accents += "caf\xC3\xA9 ";
    const auto two = capped_page_texts({"short page\n", accents}, 4, TextQuery::of("Caf\xC3\x89"));
    EXPECT_EQ(two.texts[0], "short page\n");
    ASSERT_EQ(two.cut.size(), 1u);
    EXPECT_EQ(two.cut[0].page, 5u);
    EXPECT_EQ(*two.cut[0].count, accents.size() / 6);
    EXPECT_EQ(two.texts[1], accents.substr(0, two.texts[1].size()));
    EXPECT_NE(static_cast<unsigned char>(accents[two.texts[1].size()]) & 0xC0, 0x80);
    // Without a query a cut page is only marked.
    EXPECT_FALSE(capped_page_texts({accents}, 1, std::nullopt).cut[0].count);
}
