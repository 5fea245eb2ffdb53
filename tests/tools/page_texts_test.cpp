#include "tools/page_texts.hpp"

#include "app/reply.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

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
