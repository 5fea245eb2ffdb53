// The adaptation layer's writing side used by the optimiser: new and replaced
// objects, stream contents, reading stored bytes in chunks, whole copies,
// files, Flate compression of unfiltered streams and form appearances.
#include "pdf/document.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

using namespace vellumo::pdf;
using fixtures::stream;

namespace {

// Objects written as they are, streams unfiltered (the loader rebuilds the
// missing cross-reference table).
Bytes raw(const std::vector<std::string>& objects) {
    // Each body gets its index plus one as its object number, so references inside the strings
    // count from one: objects[3] is written as "4 0 obj". Reordering the list breaks the
    // references in it.
    std::string text = "%PDF-1.7\n";
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    // /Size is one more than the highest object number, so five objects give 6. No startxref is
    // written either, which leaves the loader nothing to find a table by.
    return fixtures::as_bytes(text + "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) +
                              " >>\n%%EOF\n");
}

// Object 4 is the page's contents, the three bytes "q Q"; object 5 is 2000 repeated bytes. Nothing
// refers to object 5, so tests reach it by scanning all objects for its /Mark. One stream is too
// short to gain from Flate and the other shrinks well, which the compression test relies on.
Document three_streams() {
    const std::string repetitive(2000, 'a');
    return Document::load(raw({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>", stream("", "q Q"),
                               stream("/Mark /long", repetitive)}));
}

// Scans the objects in the document's order and returns the first match, or a default-constructed
// Object when no object carries the mark.
Object marked(const Document& doc, const std::string& mark) {
    for (const auto& o : doc.objects())
        if (o.get("Mark").is_name(mark)) return o;
    return Object();
}

}  // namespace

TEST(DocumentStreams, StoredBytesReadWholeOrInChunks) {
    const Document doc = three_streams();
    for (const auto& o : doc.objects()) {
        if (!o.is_stream()) continue;
        std::string chunks;
        // The pieces are appended in the order they arrive, so the check holds whatever chunk size
        // the reader picks, as long as nothing is skipped, repeated or reordered.
        EXPECT_TRUE(o.read_stored([&](const std::uint8_t* p, std::size_t n) { chunks.append(p, p + n); }));
        EXPECT_EQ(chunks, fixtures::as_text(o.raw_data()));
        EXPECT_EQ(o.stored_size(), o.raw_data().size());
    }
    // The catalog is a plain dictionary: read_stored reports that by returning false, and the
    // stored size is zero rather than an error.
    EXPECT_FALSE(doc.catalog().read_stored([](const std::uint8_t*, std::size_t) {}));
    EXPECT_EQ(doc.catalog().stored_size(), 0u);
}

TEST(DocumentStreams, NewObjectsTakeTheNextNumbers) {
    Document doc = three_streams();
    std::uint32_t highest = 0;
    // The highest number is looked up instead of written down, so the test survives a change to
    // the fixture. With objects 1 to 5 the additions below become 6 and 7, both with generation 0.
    for (const auto& o : doc.objects()) highest = std::max(highest, o.id().number);
    const Object a = doc.add_object(Object::dictionary());
    const Object s = doc.add_stream("q\n");
    EXPECT_EQ(a.id(), (ObjectId{highest + 1, 0}));
    EXPECT_EQ(s.id(), (ObjectId{highest + 2, 0}));
    EXPECT_EQ(fixtures::as_text(*s.decoded_data()), "q\n");
    Object value = Object::dictionary();
    value.set("Mark", Object::name("replaced"));
    // Replacing keeps the object number, so a lookup by the old id must give the new value. A
    // stream is refused as the replacement value, as the Error expected from passing s shows.
    doc.replace_object(a.id(), value);
    EXPECT_TRUE(doc.object(a.id()).get("Mark").is_name("replaced"));
    EXPECT_THROW(doc.replace_object(a.id(), s), Error);

    // A stream's dictionary and stored bytes replaced, still encoded.
    Object dict = Object::dictionary();
    dict.set("Filter", Object::name("ASCIIHexDecode"));
    // The wrong length is deliberate: set_stream has to write the real count over it. The stored
    // data is ten hexadecimal digits and the closing ">", so /Length becomes 11, while decoding
    // gives the five bytes of "Hello".
    dict.set("Length", Object::integer(999));
    Object target = s;
    target.set_stream(dict, fixtures::as_bytes("48656C6C6F>"));
    EXPECT_EQ(fixtures::as_text(*target.decoded_data()), "Hello");
    EXPECT_EQ(target.get("Length").integer_value(), 11);
    EXPECT_TRUE(fixtures::qpdf_checks(doc.save()));
}

TEST(DocumentStreams, FlateOnlyWhereItIsSmaller) {
    Document doc = three_streams();
    // Only the size is kept, taken before compression changes the stream. The object is then
    // looked up again by its mark, so the later checks see the document as it stands after the
    // call.
    const auto before = marked(doc, "long").raw_data().size();
    doc.compress_unfiltered_streams();
    const Object long_stream = marked(doc, "long");
    EXPECT_TRUE(long_stream.get("Filter").is_name("FlateDecode"));
    EXPECT_LT(long_stream.raw_data().size(), before);
    // The decoded size is still 2000, so the smaller stored form has not lost any of the data.
    EXPECT_EQ(long_stream.decoded_data()->size(), 2000u);
    const Object contents = doc.pages().at(0).get("Contents");
    EXPECT_FALSE(contents.has("Filter"));  // three bytes do not get smaller
    EXPECT_TRUE(fixtures::qpdf_checks(doc.save()));
}

TEST(DocumentStreams, CopiesAndFiles) {
    fixtures::Scratch s;
    Document doc = three_streams();
    Document copy = doc.copy();
    // Setting a key through the copy's catalog must not show in the original, which would happen
    // if both shared their objects.
    copy.catalog().set("Mark", Object::name("copy"));
    EXPECT_FALSE(doc.catalog().has("Mark"));

    const auto path = (s.dir / "saved.pdf").string();
    copy.save_to_file(path);
    const Document again = Document::load_file(path);
    EXPECT_TRUE(again.catalog().get("Mark").is_name("copy"));
    std::filesystem::remove(path);  // the open document still reads it
    EXPECT_EQ(again.pages().size(), 1u);
    EXPECT_THROW(Document::load_file((s.dir / "missing.pdf").string()), LoadError);
    // The parent directories do not exist. Saving does not create them and reports a SaveError, as
    // a missing input reports a LoadError.
    EXPECT_THROW(copy.save_to_file((s.dir / "no" / "such" / "x.pdf").string()), SaveError);
}

TEST(DocumentStreams, FormAppearancesOnlyWhenTheFormAsks) {
    // The text in need goes inside the /AcroForm dictionary. Object 4 is both the field and its
    // widget, has a value but no /AP, and its /DA names the font Helv that /DR maps to object 5.
    const auto form = [](const std::string& need) {
        return Document::load(fixtures::make_pdf(
            {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /Helv 5 0 R >> >> " + need +
                 " >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /V (typed) /DA (/Helv 12 Tf 0 g) /Rect [10 10 200 40] /P "
             "3 0 R >>",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    };
    Document plain = form("");
    // Without /NeedAppearances the call returns false, although the widget has no appearance to
    // show.
    EXPECT_FALSE(plain.generate_form_appearances());
    Document asking = form("/NeedAppearances true");
    EXPECT_TRUE(asking.generate_form_appearances());
    const Object widget = asking.pages().at(0).get("Annots").at(0);
    const auto shown = widget.get("AP").get("N").decoded_data();
    ASSERT_TRUE(shown);
    // The value is looked for with its parentheses, as the string operand written into the
    // appearance's content, not as bare text.
    EXPECT_NE(fixtures::as_text(*shown).find("(typed)"), std::string::npos);
    // Once the appearances exist the request must be withdrawn. value_or(false) accepts both a
    // removed key and one set to false.
    EXPECT_FALSE(asking.catalog().get("AcroForm").get("NeedAppearances").boolean_value().value_or(false));
}

// A writer that keeps only what appearances draw (Ghostscript's PDF/A) is
// given a document whose every field with a value draws it.
TEST(DocumentStreams, FieldsWithoutACurrentAppearanceAreDrawnFromTheirValue) {
    // Object 6 is an empty appearance and object 7 one that draws "(own)". Both are in every
    // document; widget_extra decides which of them, if either, the widget's /AP points to.
    const auto form = [](const std::string& need, const std::string& widget_extra, const std::string& value) {
        return Document::load(fixtures::make_pdf(
            {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /Helv 5 0 R >> >> " + need +
                 " >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) " + value +
                 " /DA (/Helv 12 Tf 0 g) /Rect [10 10 200 40] /P 3 0 R " + widget_extra + " >>",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
             fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 190 30]", ""),
             fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 190 30]",
                              "BT /Helv 12 Tf 2 8 Td (own) Tj ET")}));
    };
    // drawn is the expected return value, and shows is the text the normal appearance must contain
    // afterwards. Finding "(own)" proves that an existing appearance was left alone, as the typed
    // value would otherwise have taken its place.
    const struct {
        const char* what;
        std::string need, widget, value;
        bool drawn;
        const char* shows;
    } cases[] = {
        {"an empty appearance, readers asked to draw", "/NeedAppearances true", "/AP << /N 6 0 R >>", "/V (typed)",
         true, "(typed)"},
        {"no appearance at all", "", "", "/V (typed)", true, "(typed)"},
        {"an empty appearance", "", "/AP << /N 6 0 R >>", "/V (typed)", true, "(typed)"},
        {"a current appearance", "", "/AP << /N 7 0 R >>", "/V (typed)", false, "(own)"},
        {"no value", "", "/AP << /N 7 0 R >>", "", false, "(own)"},
    };
    for (const auto& c : cases) {
        Document doc = form(c.need, c.widget, c.value);
        EXPECT_EQ(doc.draw_missing_field_appearances(), c.drawn) << c.what;
        const Object widget = doc.pages().at(0).get("Annots").at(0);
        // A widget may end without an appearance stream only where nothing was to be drawn. There
        // is then no content to search, so the case ends here.
        if (!widget.get("AP").get("N").is_stream()) {
            EXPECT_FALSE(c.drawn) << c.what;
            continue;
        }
        const auto shown = widget.get("AP").get("N").decoded_data();
        ASSERT_TRUE(shown) << c.what;
        EXPECT_NE(fixtures::as_text(*shown).find(c.shows), std::string::npos)
            << c.what << ": " << fixtures::as_text(*shown);
        EXPECT_FALSE(doc.catalog().get("AcroForm").get("NeedAppearances").boolean_value().value_or(false)) << c.what;
    }
}
