// Streams that inflate a thousandfold, met by the readers that decode
// streams outside the page content editor: the security scan, the XFA
// inspection and the measure of drawing before Ghostscript. None decodes
// such a stream whole; each gives its careful answer.
#include "app/reply.hpp"
#include "pdf/document.hpp"
#include "pdf/drawing_cost.hpp"
#include "pdf/fixtures.hpp"
#include "pdf/forms.hpp"
#include "pdf/security_scan.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

using namespace vellumo::pdf;
using fixtures::stream;

namespace {

// `size` bytes of `fill`, deflated (a thousandfold smaller).
std::string inflating(std::size_t size, char fill = ' ') {
    const std::string plain(size, fill);
    uLongf n = compressBound(static_cast<uLong>(plain.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), 9);
    out.resize(n);
    return out;
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

Bytes one_page(const std::string& catalog_extra, const std::string& page_extra, std::vector<std::string> more) {
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + page_extra + " >>"};
    objs.insert(objs.end(), more.begin(), more.end());
    return fixtures::make_pdf(objs);
}

std::string findings(const SecurityReport& r) {
    std::string s;
    for (const auto& t : r.threats) s += (s.empty() ? "" : " ") + t.code + ":" + std::to_string(t.count);
    return s;
}

}  // namespace

TEST(InflatingStreams, AreNeverDecodedWholeAndGetTheCarefulAnswer) {
    // 200 MiB each when inflated: reading any of them whole would show in the peak.
    const std::string bomb = inflating(200u * 1024 * 1024);
    const long before = peak_kib();

    // A script of blanks too large to read counts as a script, as does an XFA
    // form too large to search.
    EXPECT_EQ(findings(scan_document_security(
                  one_page("/OpenAction << /S /JavaScript /JS 4 0 R >>", "", {stream("/Filter /FlateDecode", bomb)}))),
              "document_script:1");
    EXPECT_EQ(findings(scan_document_security(one_page("/AcroForm << /Fields [] /XFA [(template) 4 0 R] >>", "",
                                                       {stream("/Filter /FlateDecode", bomb)}))),
              "xfa_scripts:1");
    // An XFA template too large to search is taken to compute values.
    EXPECT_TRUE(has_calculation_script(Document::load(one_page("", "", {stream("/Filter /FlateDecode", bomb)}))
                                           .object(ObjectId{4, 0})));

    // Drawing: a page's content, or a form's, that inflates past the measure's bound is refused.
    const Bytes page_bomb = one_page("", "/Contents 4 0 R", {stream("/Filter /FlateDecode", bomb)});
    const Bytes form_bomb =
        one_page("", "/Contents 4 0 R /Resources << /XObject << /F 5 0 R >> >>",
                 {stream("", "/F Do"),
                  stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Filter /FlateDecode", bomb)});
    for (const Bytes& d : {page_bomb, form_bomb}) {
        try {
            check_drawing_cost(Document::load(d), "Compression refused");
            ADD_FAILURE() << "not refused";
        } catch (const vellumo::app::CommandError& e) {
            EXPECT_STREQ(e.what(), "Compression refused: a page's content decodes to more than 64 MiB");
        }
    }
    EXPECT_LT(peak_kib() - before, 100 * 1024) << "a stream was inflated whole";
}
