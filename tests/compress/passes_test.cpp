// The object-model passes: measuring, counting features, the removal passes,
// merging duplicates, copying between documents and pruning.
#include "compress/measure.hpp"
#include "compress/objects.hpp"
#include "compress/removal.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

using namespace vellumo::compress;
using namespace compress_test;
using fixtures::stream;

namespace {

// Writes each entry as its code, then "=count" if it has a count, then a space. Expected strings
// therefore end in a space, and only an empty log gives an empty string. The entry's value is not
// shown.
std::string codes(const std::vector<LogEntry>& log) {
    std::string s;
    for (const auto& e : log) s += e.code + (e.count ? "=" + std::to_string(*e.count) : "") + " ";
    return s;
}

// The dictionary describes a single grey pixel, but the data may have any length, since these
// tests compare and count bytes and do not draw. `extra` adds entries that make two pictures
// differ or lets a test find one by its mark.
std::string image(const std::string& data, const std::string& extra = "") {
    return stream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 " + extra, data);
}

}  // namespace

TEST(MeasureSizes, EachStreamCountsOnceInItsClass) {
    // Two pages share one picture (10 bytes); a font program (7) is named by
    // two descriptors; a form XObject (5) is no page's content; page 1's
    // content (4) is also a form and counts once; metadata (3); an embedded
    // file (6); a colour profile (8) falls in no class.
    auto doc =
        load({"<< /Type /Catalog /Pages 2 0 R /Metadata 9 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 5 0 R /Resources << /XObject << /I 6 0 R /F "
              "10 0 R >> >> >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents [5 0 R] /Resources << /XObject << /I 6 0 R "
              ">> >> >>",
              stream("/Subtype /Form /BBox [0 0 1 1]", "q Q\n"), image("0123456789"), stream("", "fontpro"),
              "<< /Type /FontDescriptor /FontFile2 7 0 R >>", stream("/Type /Metadata /Subtype /XML", "xml"),
              stream("/Subtype /Form /BBox [0 0 1 1]", "q Q Q"),
              "<< /Type /FontDescriptor /FontFile2 7 0 R /Mark /second >>", stream("/Type /EmbeddedFile", "attach"),
              stream("/N 3", "profile!")});
    // The second argument is the size of the whole file, which becomes the total; it is passed in
    // because the streams alone do not add up to it.
    const auto s = measure_sizes(doc, 1000);
    EXPECT_EQ(s.images, 10u);
    EXPECT_EQ(s.fonts, 7u);
    // Object 5 is reached three ways, as page 1's Contents, inside page 2's Contents array and as
    // a form, yet adds its 4 bytes once. The other 5 belong to the form in object 10.
    EXPECT_EQ(s.content, 4u + 5u);
    EXPECT_EQ(s.metadata, 3u);
    EXPECT_EQ(s.attachments, 6u);
    EXPECT_EQ(s.total, 1000u);
    // Structure is what the classes leave over: 10 + 7 + 9 + 3 + 6 = 35, so 965 of the 1000. The
    // profile's 8 bytes have no class and stay in this remainder.
    EXPECT_EQ(s.structure, 1000u - 35u);
    // Here the classes' 35 bytes exceed the given 20, and a plain unsigned subtraction would wrap
    // to a huge number.
    EXPECT_EQ(measure_sizes(doc, 20).structure, 0u);  // never below zero
}

TEST(Counters, OutlinesAndNameTreesAreBounded) {
    // An outline whose last item points back to the first.
    auto looped =
        load(one_page("", {"<< /First 5 0 R >>", "<< /Next 6 0 R >>", "<< /Next 5 0 R >>"}, "/Outlines 4 0 R"));
    // The items are objects 5 and 6, whose Next entries name each other. The walk has to remember
    // where it has been, or it would not end.
    EXPECT_EQ(count_outline_items(looped.catalog().get("Outlines")), 2u);

    // 70 levels of single items: the first 65 are counted.
    std::vector<std::string> objs = one_page("", {}, "/Outlines 4 0 R");
    objs.push_back("<< /First 5 0 R >>");
    // Makes objects 5 to 74, each the only child of the one before. With 65 levels counted, the
    // walk takes in objects 5 to 69 and leaves the last five out.
    for (int i = 0; i < 70; ++i) objs.push_back(i < 69 ? "<< /First " + std::to_string(6 + i) + " 0 R >>" : "<< >>");
    auto deep = load(objs);
    EXPECT_EQ(count_outline_items(deep.catalog().get("Outlines")), 65u);

    // Names with 7 elements count 3; kids below 32 levels add nothing; a kid
    // listed twice counts once.
    std::vector<std::string> tree = one_page("", {}, "/Names << /EmbeddedFiles 4 0 R >>");
    // The seventh element is a name without a value, so it forms no pair and is not counted.
    tree.push_back("<< /Names [(a) 1 (b) 2 (c) 3 (d)] /Kids [5 0 R 5 0 R] >>");
    // Makes 40 nested nodes, objects 5 to 44, with one name each; the last has an empty Kids
    // array.
    for (int i = 0; i < 40; ++i)
        tree.push_back("<< /Names [(x) 1] /Kids [" + (i < 39 ? std::to_string(6 + i) + " 0 R" : std::string()) +
                       "] >>");
    auto names = load(tree);
    // The root gives 3 and the nodes down to the depth limit give 32. Following the repeated kid
    // twice would count those 32 again.
    EXPECT_EQ(count_name_tree(names.catalog().get("Names").get("EmbeddedFiles")), 3u + 32u);
}

TEST(CountDocumentFeatures, CountsByKind) {
    // The page is object 3, so the annotations are objects 4 to 9, the layer list is 10 with its
    // layers in 11 and 12, the actions are 13 and 14, and the outline is 15 with its one item in
    // 16.
    auto doc =
        load(one_page("/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
                      {"<< /Subtype /Popup >>", "<< /Subtype /FileAttachment >>", "<< /Subtype /Link >>",
                       "<< /Subtype /Widget >>", "<< /Subtype /Highlight >>", "<< /Mark /nosubtype >>",
                       "[11 0 R 12 0 R]", "<< /Type /OCG /Name (a) >>", "<< /Type /OCG /Name (b) >>",
                       "<< /S /JavaScript /JS (1) >>", "<< /S /URI >>", "<< /First 16 0 R >>", "<< /Title (x) >>"},
                      "/OCProperties << /OCGs 10 0 R >> /StructTreeRoot << >> /Outlines 15 0 R "
                      "/Names << /EmbeddedFiles << /Names [(f) 1] >> >> /OpenAction 13 0 R"));
    const auto f = count_document_features(doc);
    EXPECT_EQ(f.pages, 1u);
    // Object 9 has no Subtype and adds to none of the annotation counts.
    EXPECT_EQ(f.comments, 2u);  // the file attachment and the highlight; not the pop-up
    EXPECT_EQ(f.links, 1u);
    EXPECT_EQ(f.form_fields, 1u);
    // OCGs is a reference to an array, so the count has to look through object 10 to find the two
    // layers.
    EXPECT_EQ(f.layers, 2u);
    EXPECT_EQ(f.attachments, 2u);  // the name tree's one and the annotation
    // The one script is the OpenAction's JavaScript. The URI action in object 14 is no script, and
    // nothing names it.
    EXPECT_EQ(f.scripts, 1u);
    EXPECT_EQ(f.bookmarks, 1u);
    // An empty StructTreeRoot is enough to count as tagged; this catalog has no MarkInfo.
    EXPECT_TRUE(f.tagged);
}

// Remove Attachments follows every holder: a file attached through the
// catalog's AF only (as a PDF/A-3 invoice carries it), another named by the
// tree, a page's AF and an annotation's, each counted once and gone from the
// written file with its name and description.
TEST(RemovalPasses, AttachmentsGoFromEveryHolder) {
    // Two file specifications are named five times: object 5 by the catalog's AF and the
    // annotation's AF, object 7 by the name tree, the page's AF and the annotation's FS. The count
    // of 2 therefore stands for files and not for the entries that name them.
    auto doc =
        load({"<< /Type /Catalog /Pages 2 0 R /AF [5 0 R] /Names << /EmbeddedFiles << /Names [(b) 7 0 R] >> >> >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /AF [7 0 R] /Annots [4 0 R] >>",
              "<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS 7 0 R /AF [5 0 R] >>",
              "<< /Type /Filespec /F (ledger.csv) /Desc (Omega ledger) /AFRelationship /Data /EF << /F 6 0 R >> >>",
              stream("/Type /EmbeddedFile", "omega,figures"), "<< /Type /Filespec /F (notes.txt) /EF << /F 8 0 R >> >>",
              stream("/Type /EmbeddedFile", "omega notes")});
    std::vector<LogEntry> log;
    remove_attachments(doc, log);
    EXPECT_EQ(codes(log), "removed_attachments=2 ");
    // Searches the saved bytes and not just the dictionaries, because clearing one holder is not
    // enough while another still carries the name, the description or the data into the output.
    const Bytes written = doc.save();
    const std::string text(written.begin(), written.end());
    for (const char* gone : {"ledger.csv", "Omega ledger", "omega,figures", "notes.txt", "omega notes", "/AF"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST(RemovalPasses, EachRemovesItsEntriesAndLogsThem) {
    // Several objects are shared on purpose: both pages name the thumbnail in object 5, and the
    // script in object 10 is named by the name tree, the OpenAction and page 2's AA. The form in
    // object 11 is named by nothing, so only a pass over all objects reaches it.
    auto doc =
        load({"<< /Type /Catalog /Pages 2 0 R /Names 9 0 R /OpenAction 10 0 R /StructTreeRoot << >> /MarkInfo << "
              "/Marked true >> >>",
              "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Thumb 5 0 R /Annots [6 0 R 7 0 R] /StructParents 0 "
              "/PieceInfo << >> >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Thumb 5 0 R /Annots [8 0 R] /AA << /O 10 0 R >> >>",
              stream("", "thumb"), "<< /Subtype /Link /Mark /uri /A << /S /URI /URI (http://example.invalid) >> >>",
              "<< /Subtype /Link /Mark /launch /A << /S /Launch /F (x) >> /StructParent 1 >>",
              "<< /Subtype /FileAttachment >>",
              "<< /JavaScript << /Names [(a) 10 0 R (b) 10 0 R (c) 10 0 R] >> /EmbeddedFiles << /Names [] >> >>",
              "<< /S /JavaScript /JS (app.alert(1)) >>",
              stream("/Subtype /Form /BBox [0 0 1 1] /StructParents 3 /PieceInfo << >>", "q Q")},
             "/Info << /Title (t) >>");
    // All six passes append to the same log, so the expected string also fixes the order of the
    // calls below.
    std::vector<LogEntry> log;
    remove_metadata(doc, log);
    remove_thumbnails(doc, log);
    remove_scripts(doc, log);
    remove_attachments(doc, log);
    remove_tags(doc, log);
    remove_private_data(doc, log);
    // JavaScript tree 1 + OpenAction + AA + the Launch link's A; the empty
    // embedded-file tree counts 1 plus the annotation; two PieceInfo.
    EXPECT_EQ(codes(log),
              "removed_metadata removed_thumbnails=2 removed_scripts=4 removed_attachments=2 removed_tags "
              "removed_private=2 ");
    EXPECT_FALSE(doc.trailer().has("Info"));
    EXPECT_TRUE(marked(doc, "uri").has("A"));
    // Only the link's action goes. The annotation itself stays, or marked would not find it here.
    EXPECT_FALSE(marked(doc, "launch").has("A"));
    // StructParent is cleared from the annotation by remove_tags, while the form's StructParents
    // further down is expected to stay.
    EXPECT_FALSE(marked(doc, "launch").has("StructParent"));
    // Pages are indexed from 0, so this is the second page, whose one annotation was the file
    // attachment.
    EXPECT_TRUE(page_annotations(page(doc, 1)).empty());
    EXPECT_TRUE(page(doc, 1).get("Annots").is_array());  // an empty array, not no Annots
    for (const auto& o : doc.objects())
        if (o.is_stream() && o.get("Subtype").is_name("Form")) {
            EXPECT_TRUE(o.has("StructParents"));
            EXPECT_FALSE(o.has("PieceInfo"));
        }
}

TEST(RemovalPasses, QuietWhenThereIsNothingToRemove) {
    // A go-to destination stays; MarkInfo goes but, untagged, nothing is logged.
    auto doc = load(one_page("", {}, "/OpenAction [3 0 R /Fit] /MarkInfo << /Marked true >>"));
    std::vector<LogEntry> log;
    remove_metadata(doc, log);
    remove_thumbnails(doc, log);
    remove_scripts(doc, log);
    remove_attachments(doc, log);
    remove_tags(doc, log);
    remove_private_data(doc, log);
    // Each entry adds at least a space to this string, so a pass that logged a count of 0 would
    // fail here.
    EXPECT_EQ(codes(log), "");
    EXPECT_TRUE(doc.catalog().has("OpenAction"));
    EXPECT_FALSE(doc.catalog().has("MarkInfo"));
}

// Script actions chained through Next behind harmless ones go too, each
// replaced by the actions after it; loops end, and a chain longer than the
// walk follows is cut off where it stops.
TEST(RemovalPasses, ScriptsChainedThroughNextAreRemovedAndCounted) {
    // The open action runs 4, 6, then 7 and 8, and 7 leads back to 4. Object 5 is a link whose URI
    // action is followed by a Launch, and the second annotation is written in place in the Annots
    // array. Object 9 is the outline item, whose action starts the long chain at object 10.
    std::vector<std::string> objs = one_page(
        "/Annots [5 0 R << /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D [3 0 R /Fit] /Next << /S /ImportData /F "
        "(x.fdf) >> >> >>]",
        {"<< /S /GoTo /D [3 0 R /Fit] /Next 6 0 R /Mark /open >>",
         "<< /Subtype /Link /Mark /link /A << /S /URI /URI (http://example.invalid) /Next << /S /Launch /F (calc) >> "
         ">> >>",
         "<< /S /JavaScript /JS (app.alert(1)) /Next [7 0 R 8 0 R] >>",
         "<< /S /GoTo /D [3 0 R /FitH 10] /Mark /after /Next 4 0 R >>", "<< /S /SubmitForm /F (http://x) >>",
         "<< /Mark /outline /A 10 0 R >>"},
        "/OpenAction 4 0 R /Outlines << /First 9 0 R /Last 9 0 R >>");
    // The outline item's action: 300 go-to actions, the last one's Next a script.
    for (int i = 0; i < 300; ++i)
        objs.push_back("<< /S /GoTo /D [3 0 R /Fit] /Next " + std::to_string(11 + i) + " 0 R >>");
    objs.push_back("<< /S /JavaScript /JS (app.alert(2)) >>");
    auto doc = load(objs);
    std::vector<LogEntry> log;
    remove_scripts(doc, log);
    // JavaScript 6, SubmitForm 8, the Launch after the URI, the ImportData
    // after the in-place link's go-to, and the deep chain's cut.
    EXPECT_EQ(codes(log), "removed_scripts=5 ");
    // The first action is a harmless go-to, so the catalog keeps naming the same object; only what
    // is chained behind it changes.
    EXPECT_EQ(doc.catalog().get("OpenAction").id(), marked(doc, "open").id());
    // Object 6 had two followers, 7 and 8. The SubmitForm in 8 is dropped as well, which leaves
    // one, and Next then names object 7 directly instead of an array.
    EXPECT_EQ(marked(doc, "open").get("Next").id(), marked(doc, "after").id())
        << "the script's place taken by what followed it";
    EXPECT_TRUE(marked(doc, "after").get("Next").is_reference()) << "the loop back to a go-to stays";
    EXPECT_TRUE(marked(doc, "link").get("A").get("S").is_name("URI"));
    // Nothing followed the Launch, so the Next key disappears instead of pointing at an empty
    // remainder.
    EXPECT_FALSE(marked(doc, "link").get("A").has("Next"));
    // The outline's action begins with a go-to and is kept even though its chain is cut further
    // along.
    EXPECT_TRUE(marked(doc, "outline").has("A"));
    // Removed actions are only unlinked at this point and would still be listed among the
    // document's objects. Pruning first makes the search below cover just what can still be
    // reached.
    prune_unreachable(doc);
    for (const auto& o : doc.objects())
        for (const char* kind : {"/JavaScript", "/Launch", "/SubmitForm", "/ImportData"})
            EXPECT_EQ(o.unparse().find(kind), std::string::npos) << o.describe() << ": " << o.unparse();
    // The in-place link has no object number of its own, so the annotations are also checked
    // through the page.
    for (const auto& a : page_annotations(page(doc, 0)))
        for (const char* kind : {"/JavaScript", "/Launch", "/SubmitForm", "/ImportData"})
            EXPECT_EQ(a.unparse().find(kind), std::string::npos) << a.unparse();
}

TEST(MergeDuplicates, KeepsTheLowestAndRewritesEveryReference) {
    // A to E are objects 4 to 8. The three identical font programs are objects 10 to 12, named by
    // the dictionaries in 9, 13 and 14. The trailer's Extra names object 5, the copy that has to
    // give way to object 4.
    auto doc =
        load(one_page("/Resources << /XObject << /A 4 0 R /B 5 0 R /C 6 0 R /D 7 0 R /E 8 0 R >> >>",
                      {image("same", "/Mark /i"), image("same", "/Mark /i"),
                       image("same", "/Mark /i /Filter /FlateDecode"),  // same bytes, another filter
                       stream("/Type /Metadata /Subtype /XML", "xmp"), stream("/Type /Metadata /Subtype /XML", "xmp"),
                       "<< /FontFile2 10 0 R >>", stream("", "font"), stream("", "font"), stream("", "font"),
                       "<< /FontFile2 11 0 R >>", "<< /FontFile2 12 0 R /Mark /third >>"}),
             "/Extra 5 0 R");
    const auto first_font = doc.object(marked(doc, "third").get("FontFile2").id());
    (void)first_font;
    // A group of n equal streams counts n - 1: one for the pair of pictures and two for the three
    // font programs.
    EXPECT_EQ(merge_duplicate_streams(doc), 3u);  // one picture, two font programs
    const Object x = page(doc, 0).get("Resources").get("XObject");
    EXPECT_EQ(x.get("A").id(), x.get("B").id());
    // Equal raw bytes are not enough: C's dictionary names a filter, so the same bytes decode to
    // something else.
    EXPECT_NE(x.get("A").id(), x.get("C").id());
    EXPECT_NE(x.get("D").id(), x.get("E").id());  // metadata is never merged
    // The trailer lies outside the numbered objects and needs its own rewrite; otherwise Extra
    // would go on naming the copy.
    EXPECT_EQ(doc.trailer().get("Extra").id(), x.get("A").id());
    // Collects the distinct targets of the three FontFile2 entries; a single id shows that each of
    // them was rewritten to the same stream.
    std::set<vellumo::pdf::ObjectId> fonts;
    for (const auto& o : doc.objects())
        if (o.is_dictionary() && o.has("FontFile2")) fonts.insert(o.get("FontFile2").id());
    EXPECT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fixtures::qpdf_checks(write_document(doc)));
}

TEST(MergeDuplicates, LengthDoesNotCountButDictionariesDo) {
    // Object 5 is the same picture as object 4, but with its Length held in object 6. Object 7 has
    // the same bytes and an added Decode array, which changes how they are shown. Only 4 and 5
    // merge, hence the count of 1.
    auto doc = load(one_page("/Resources << /XObject << /A 4 0 R /B 5 0 R /C 7 0 R >> >>",
                             {image("abcd"),
                              "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8 /Length 6 0 R >>\nstream\nabcd\nendstream",
                              "4", image("abcd", "/Decode [1 0]")}));
    EXPECT_EQ(merge_duplicate_streams(doc), 1u);
}

TEST(ObjectCopier, CarriesAnnotationsOntoTheMatchingPages) {
    auto source =
        load({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
              "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Annots [5 0 R 7 0 R 6 0 R 9 0 R] >>",
              "<< /Subtype /Text /Mark /text /P 4 0 R /Popup 7 0 R /AP << /N 8 0 R >> >>",
              "<< /Subtype /Widget /Mark /widget /T (f) /Parent 10 0 R >>",
              "<< /Subtype /Popup /Mark /popup /Parent 5 0 R >>",
              "<< /Subtype /Form /BBox [0 0 1 1] /Length 11 0 R >>\nstream\nq Q\nendstream",
              "<< /Subtype /Link /Mark /link /Dest [4 0 R /Fit] /Missing 99 0 R >>", "<< /Kids [6 0 R] /T (parent) >>",
              "3"});
    auto destination = Document::load(fixtures::pages_pdf(2));
    const auto from = pages_of(source), to = pages_of(destination);
    // The map pairs each source page with the destination page at the same index. References to a
    // source page then land on the existing page, where a plain copy would bring in the old page
    // with its whole tree.
    ObjectCopier copier(source, destination, build_page_map(from, to));
    std::vector<Object> copies;
    // One copier serves all the calls and must remember what it has copied: the pop-up is already
    // reached through the text annotation's Popup before its own turn comes.
    for (const auto& a : page_annotations(from[1])) copies.push_back(copier.copy(a));
    Object to_page = to[1];
    to_page.set("Annots", Object::array(copies));
    // Uses the same copier again, since the form's Fields name the widget that has just been
    // copied with the page. A new copier would make a second widget.
    destination.catalog().set("AcroForm", copier.copy(source.catalog().get("AcroForm")));

    const Object text = marked(destination, "text"), popup = marked(destination, "popup");
    EXPECT_EQ(text.get("P").id(), to[1].id());
    // The annotation and its pop-up name each other. Both directions are checked, because a copier
    // has to know the new object before it follows the references inside it.
    EXPECT_EQ(text.get("Popup").id(), popup.id());
    EXPECT_EQ(popup.get("Parent").id(), text.id());
    // The widget exists once, named by the page and by the form.
    const Object widget = marked(destination, "widget");
    EXPECT_EQ(destination.catalog().get("AcroForm").get("Fields").at(0).id(), widget.id());
    // Goes from the widget up to its parent field and back down through Kids, a second loop that
    // must close on the same copy.
    EXPECT_EQ(widget.get("Parent").get("Kids").at(0).id(), widget.id());
    int widgets = 0;
    // Counts by hand because marked stops at the first match and would not notice a duplicate.
    for (const auto& o : destination.objects()) widgets += o.is_dictionary() && o.get("Mark").is_name("widget");
    EXPECT_EQ(widgets, 1);
    const Object ap = text.get("AP").get("N");
    // In the source, Length is a reference to object 11. The copy must hold the number itself, 3
    // for the bytes "q Q", so the reference check stands beside the integer check.
    EXPECT_TRUE(ap.get("Length").is_integer() && !ap.get("Length").is_reference());
    EXPECT_EQ(ap.get("Length").integer_value(), 3);
    const Object link = marked(destination, "link");
    EXPECT_EQ(link.get("Dest").at(0).id(), to[1].id());
    EXPECT_TRUE(link.get("Missing").is_null());  // a new null object, read as absent
    EXPECT_TRUE(fixtures::qpdf_checks(write_document(destination)));
}

TEST(ObjectCopier, LongChainsAndLoopsEnd) {
    // 20000 objects each naming the next, the last naming the first.
    std::vector<std::string> objs = one_page("/Annots [4 0 R]");
    const int n = 20000;
    // Fills objects 4 to 20003. Object 4 names 5 and so on, and the last, with i = 19999, names 4
    // again. A copier that called itself for each link would nest 20000 calls deep.
    for (int i = 0; i < n; ++i)
        objs.push_back("<< /Subtype /Text /Next " + std::to_string(i + 1 < n ? 5 + i : 4) + " 0 R >>");
    auto source = load(objs);
    auto destination = Document::load(fixtures::pages_pdf(1));
    ObjectCopier copier(source, destination, build_page_map(pages_of(source), pages_of(destination)));
    const Object copy = copier.copy(page_annotations(page(source, 0)).at(0));
    EXPECT_TRUE(copy.is_reference());
    // The destination also has objects of its own, so this is a lower bound. It shows that the
    // chain was copied whole and not cut at some depth.
    EXPECT_GE(destination.objects().size(), static_cast<std::size_t>(n));
}

TEST(WriteDocument, PrunesWhatNothingNames) {
    // Object 5 is named by nothing; object 4 only by the outline.
    auto doc =
        load(one_page("", {"<< /Mark /outlined >>", "<< /Mark /orphan >>", "<< /First 4 0 R >>"}, "/Outlines 6 0 R"));
    // The catalog names object 6 and that names object 4, so both stay; object 5 is the one
    // removed.
    EXPECT_EQ(prune_unreachable(doc), 1u);
    const auto written = Document::load(write_document(doc));
    // Plain flags are used instead of marked, which records a test failure when it finds nothing,
    // and the orphan is meant to be missing.
    bool outlined = false, orphan = false;
    for (const auto& o : written.objects()) {
        outlined = outlined || o.get("Mark").is_name("outlined");
        orphan = orphan || o.get("Mark").is_name("orphan");
    }
    EXPECT_TRUE(outlined);
    EXPECT_FALSE(orphan);
    // A document in which each object can be reached from the trailer loses nothing, so the count
    // is 0.
    auto whole = load(one_page(""));
    EXPECT_EQ(prune_unreachable(whole), 0u);
}
