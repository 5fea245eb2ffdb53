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

using vellumo::pdf::Document;
using vellumo::pdf::Object;
using fixtures::Bytes;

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
