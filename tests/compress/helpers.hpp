// Shared by the optimiser's tests: documents loaded from hand-written objects,
// and finding objects again by a marker entry after qpdf has renumbered them.
#pragma once

#include "compress/flatten.hpp"
#include "pdf/document.hpp"
#include "pdf/fixtures.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace compress_test {

using fixtures::Bytes;
using vellumo::pdf::Document;
using vellumo::pdf::Object;

// Objects numbered from 1 in the order given, the catalog first, written as
// they are (streams stay unfiltered, numbers stay) with a cross-reference table.
inline Bytes raw_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
    std::string text = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        text += line;
    }
    text += "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " " + trailer_extra +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return fixtures::as_bytes(text);
}

inline Document load(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
    return Document::load(raw_pdf(objects, trailer_extra));
}

// The indirect object whose dictionary has /Mark /{mark}.
inline Object marked(const Document& doc, const std::string& mark) {
    for (const auto& o : doc.objects())
        if (o.is_dictionary_like() && o.get("Mark").is_name(mark)) return o;
    ADD_FAILURE() << "no object marked " << mark;
    return Object();
}

inline Object page(const Document& doc, std::size_t i) {
    return vellumo::compress::pages_of(doc).at(i);
}

// One page (object 3) under the catalog (1) and the page tree (2), with the
// page's extra entries; `more` follows as objects 4, 5, ...
inline std::vector<std::string> one_page(const std::string& page_extra, const std::vector<std::string>& more = {},
                                         const std::string& catalog_extra = "") {
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + page_extra + " >>"};
    objs.insert(objs.end(), more.begin(), more.end());
    return objs;
}

}  // namespace compress_test

namespace compress_test {

// A two-page document: page 1 holds a filled text field (value `value`, its
// appearance showing `shown`), a link to page 2 and a check box; page 2 a
// square comment with its pop-up. Helvetica comes from the form's resources.
inline Bytes form_and_comments_pdf(const std::string& value = "Hello", const std::string& shown = "Hello",
                                   bool need_appearances = false) {
    const std::string tx = "/Tx BMC q BT /Helv 14 Tf 0 g 4 8 Td (" + shown + ") Tj ET Q EMC";
    const std::string square = "1 0 0 RG 3 w 2 2 96 46 re S";
    const std::string check = "0 0 1 rg 2 2 16 16 re f";
    const std::string content = "BT /F1 18 Tf 40 700 Td (Page one) Tj ET";
    const std::string content2 = "BT /F1 18 Tf 40 700 Td (Page two) Tj ET";
    return raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv "
        "13 0 R >> >>" +
            std::string(need_appearances ? " /NeedAppearances true" : "") + " >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 14 0 R /Resources << /Font << /F1 13 0 R >> >> "
        "/Annots [5 0 R 7 0 R 8 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 15 0 R /Resources << /Font << /F1 13 0 R >> >> "
        "/Annots [10 0 R 11 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (" + value +
            ") /DA (/Helv 14 Tf 0 g) /Rect [100 600 300 630] /P 3 0 R /F 4 /AP << /N 6 0 R >> >>",
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /Helv 13 0 R >> >>",
                         tx),
        "<< /Type /Annot /Subtype /Link /Rect [100 500 200 520] /Border [0 0 0] /Dest [4 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /Rect [100 450 120 470] /P 3 0 R /F 4 "
        "/AP << /N << /Yes 9 0 R >> >> >>",
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", check),
        "<< /Type /Annot /Subtype /Square /Rect [100 300 200 350] /C [1 0 0] /T (Reviewer) /Contents (Look here) "
        "/P 4 0 R /F 4 /Popup 11 0 R /AP << /N 12 0 R >> >>",
        "<< /Type /Annot /Subtype /Popup /Rect [200 300 300 400] /Parent 10 0 R >>",
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", square),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        fixtures::stream("", content),
        fixtures::stream("", content2),
    });
}

}  // namespace compress_test
