// Test documents and oracles for the page content editor: one-page PDFs
// written by hand (put in order by qpdf), the mark-editing commands through
// the real dispatcher, and the real programs that judge the results
// (qpdf --check, Ghostscript's text output for positions, pdftoppm, pdfimages).
#pragma once

#include "command_harness.hpp"
#include "marks/commands.hpp"
#include "marks/mark_session.hpp"
#include "pdf/fixtures.hpp"
#include "platform/base64.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace marks_test {

using fixtures::Bytes;
using Json = vellumo::app::Json;

// A one-page document (page object 3, content object 4) whose Pages node (2)
// holds `resources`; `objects` follow as objects 5, 6, ...
inline Bytes one_page(const std::string& content, const std::string& resources = "<< >>",
                      const std::vector<std::string>& objects = {}, const std::string& catalog_extra = "",
                      const std::string& page_extra = "") {
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources " + resources + " >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R " +
                                      page_extra + " >>",
                                  fixtures::stream("", content)};
    objs.insert(objs.end(), objects.begin(), objects.end());
    return fixtures::make_pdf(objs);
}

// Courier as F1 in the Pages node's resources (object 5 by default).
inline std::string courier(int object = 5) {
    return "<< /Font << /F1 " + std::to_string(object) + " 0 R >> >>";
}
inline const char* courier_font() { return "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"; }

struct Editor {
    vellumo::testing::CommandHarness h;
    Editor() {
        vellumo::marks::register_marks_commands(h.table);
        h.context.manage(std::make_shared<vellumo::marks::MarkSession>());
    }
    vellumo::app::Reply call(const std::string& name, const Json& args) { return h.call(name, args); }
    std::string open(const Bytes& doc) {
        auto r = call("open_mark_session", {{"data", vellumo::platform::base64_encode(doc)}});
        EXPECT_FALSE(r.is_error()) << r.value.dump();
        return r.value.is_string() ? r.value.get<std::string>() : std::string();
    }
    Json read(const std::string& id, std::uint64_t page = 0) {
        auto r = call("read_page_marks", {{"session", id}, {"pageIndex", page}});
        EXPECT_FALSE(r.is_error()) << r.value.dump();
        return r.value;
    }
    // The new file, or the error text in `error`.
    Bytes edit(const std::string& id, const Json& edits, std::string* error = nullptr, const Json& stream = nullptr,
               std::uint64_t page = 0) {
        auto r = call("edit_page_marks", {{"session", id}, {"pageIndex", page}, {"edits", edits}, {"streamId", stream}});
        if (r.is_error()) {
            if (error) *error = r.value.get<std::string>();
            else ADD_FAILURE() << r.value.dump();
            return {};
        }
        return r.bytes;
    }
};

inline std::string error_of(const vellumo::app::Reply& r) {
    return r.is_error() && r.value.is_string() ? r.value.get<std::string>() : "(no error: " + r.value.dump() + ")";
}

struct Char {
    std::string c;
    double x = 0, y = 0;  // left edge and baseline, y measured from the top
};

// The characters of one page as Ghostscript's txtwrite places them.
inline std::vector<Char> text_positions(const Bytes& doc, int page = 1) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const auto r = fixtures::run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                                        "-dTextFormat=0", "-dFirstPage=" + std::to_string(page),
                                        "-dLastPage=" + std::to_string(page), "-sOutputFile=-",
                                        (s.dir / "d.pdf").string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<Char> out;
    static const std::regex ch(R"re(<char bbox="([-0-9.]+) ([-0-9.]+) [-0-9.]+ [-0-9.]+" c="([^"]*)"/>)re");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), ch), end; it != end; ++it)
        out.push_back(Char{(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return out;
}

// The first character `c` at or after position `from` in reading order.
inline const Char* find_char(const std::vector<Char>& chars, const std::string& c, std::size_t nth = 0) {
    for (const auto& x : chars)
        if (x.c == c && nth-- == 0) return &x;
    return nullptr;
}

// The decoded content of object `n` as qpdf shows it.
inline std::string qpdf_stream(const Bytes& doc, int n) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    return fixtures::run("qpdf", {"--show-object=" + std::to_string(n), "--filtered-stream-data",
                                  (s.dir / "d.pdf").string()})
        .out;
}

// The page's content as qpdf --qdf writes it (all content streams).
inline std::string qdf_text(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    fixtures::run("qpdf", {"--qdf", "--object-streams=disable", (s.dir / "d.pdf").string(),
                           (s.dir / "q.pdf").string()});
    return fixtures::as_text(s.read("q.pdf"));
}

// pdfimages -list: one row per picture (page num type width height color comp ...).
inline std::vector<std::vector<std::string>> image_list(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const auto r = fixtures::run("pdfimages", {"-list", (s.dir / "d.pdf").string()});
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(r.out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (n++ < 2) continue;  // header and rule
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

// Pixels of the first page rendered at 72 dpi (PPM bytes).
inline Bytes pixels(const Bytes& doc) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const auto r = fixtures::run("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-singlefile",
                                              (s.dir / "d.pdf").string(), (s.dir / "p").string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return s.read("p.ppm");
}

}  // namespace marks_test
