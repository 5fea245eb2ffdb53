/*
 * Checks the search for calculation scripts on bare text, then the form summary of whole
 * documents, compared as exact JSON. Each document is a list of objects numbered by position: the
 * catalog is 1, the page tree 2, and what follows starts at 3. References such as "3 0 R" break if
 * the order changes.
 */
#include "pdf/forms.hpp"

#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace vellumo::pdf;
using fixtures::stream;

namespace {

std::string deflate(const std::string& s) {
    // n goes in as the room available, compressBound's worst case, and comes back as the length
    // written. Without the resize below, the unused zero bytes would end up in the stream and its
    // Length.
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
             static_cast<uLong>(s.size()));
    out.resize(n);
    return out;
}

std::string forms(const std::vector<std::string>& objects) {
    return to_json(inspect_forms(fixtures::make_pdf(objects))).dump();
}

// A tree without pages will do, since the answers come from the catalog's form entries.
const std::string kPages = "<< /Type /Pages /Kids [] /Count 0 >>";
const std::string kCalc = "<template><field><calculate><script>a+b</script></calculate></field></template>";

}  // namespace

TEST(CalculationScript, ByteSearch) {
    // The rule is a search of bytes, with no XML parsed: from "<calculate" to the next closing
    // tag, look for "<script". So a self-closed tag still opens a region, "<calculateX" counts as
    // a start, and an empty first region does not end the search. A script ahead of the first
    // start does not count.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"<calculate><script>x</script></calculate>", true},
        {"<calculate override=\"1\"/><b/><script/></calculate>", true},  // region runs to the next closing tag
        {"<calculate>nothing</calculate><script/>", false},
        {"<calculate> and later <script", true},  // no closing tag: to the end
        {"<script/><calculate></calculate>", false},
        {"<calculate></calculate><calculate><script/></calculate>", true},
        {"<calculateX><script/>", true},
        {"<calculat", false},
        {"", false},
    };
    // The explicit string_view picks the overload for text; another takes an object of a document.
    for (const auto& c : cases) EXPECT_EQ(has_calculation_script(std::string_view(c.text)), c.expected) << c.text;
}

TEST(FormsInfo, Table) {
    const std::string none = R"({"has_xfa":false,"is_dynamic":false,"acroform_field_count":0,"computes_values":false})";
    // NeedsRendering alone makes nothing dynamic: without an XFA entry it is ignored, with or
    // without an AcroForm.
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /NeedsRendering true >>", kPages}), none);
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /NeedsRendering true /AcroForm << /Fields [] >> >>", kPages}),
              none);
    // Fields behind a reference; kids are not counted.
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields 3 0 R >> >>", kPages, "[4 0 R 5 0 R 6 0 R]",
                     "<< /T (a) /Kids [7 0 R 8 0 R] >>", "<< /T (b) >>", "<< /T (c) >>", "<< /T (a1) /Parent 4 0 R >>",
                     "<< /T (a2) /Parent 4 0 R >>"}),
              R"({"has_xfa":false,"is_dynamic":false,"acroform_field_count":3,"computes_values":false})");
    // A null XFA is no XFA (a null value is an absent key).
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA null >> >>", kPages}), none);
    // Packets: a preamble and a compressed template that computes.
    const std::string packets_objs[] = {stream("", "<xdp:xdp>"), stream("/Filter /FlateDecode", deflate(kCalc))};
    // The array alternates names and streams, so "template" at index 2 leads to object 4. That
    // stream must be inflated before the script in it can be found.
    EXPECT_EQ(
        forms({"<< /Type /Catalog /Pages 2 0 R /NeedsRendering true /AcroForm << /Fields [] /XFA [(preamble) 3 0 R "
               "(template) 4 0 R] >> >>",
               kPages, packets_objs[0], packets_objs[1]}),
        R"({"has_xfa":true,"is_dynamic":true,"acroform_field_count":0,"computes_values":true})");
    // The packet name as a PDF name, or "template" at an odd position: nothing computes.
    EXPECT_EQ(
        forms({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /XFA [/template 3 0 R] >> >>", kPages, stream("", kCalc)}),
        R"({"has_xfa":true,"is_dynamic":false,"acroform_field_count":0,"computes_values":false})");
    // Names belong at indexes 0, 2 and so on; here "template" sits at index 1, so the script in
    // object 3 is not looked at.
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /XFA [3 0 R (template) 3 0 R] >> >>", kPages,
                     stream("", kCalc)}),
              R"({"has_xfa":true,"is_dynamic":false,"acroform_field_count":0,"computes_values":false})");
    // One stream holding the whole description.
    EXPECT_EQ(forms({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /XFA 3 0 R >> >>", kPages, stream("", kCalc)}),
              R"({"has_xfa":true,"is_dynamic":false,"acroform_field_count":0,"computes_values":true})");
    // Junk must raise an error, not pass for a document without forms.
    EXPECT_TRUE(fixtures::starts_with(fixtures::error_of([] { inspect_forms(fixtures::as_bytes("junk")); }),
                                      "Failed to load PDF: "));
}
