/*
 * Sorts a document's stored bytes into kinds and counts its features. The byte count takes two
 * passes: it first gathers the identifiers of font programs and page contents, which are
 * recognised by the objects that point at them, then puts each stream in at most one bucket. The
 * feature count goes through the pages, the catalog and the object list, handing outlines and name
 * trees to recursive walkers. A set of identifiers passed down each walk stops loops, and every
 * public call starts with an empty one.
 */
#include "compress/measure.hpp"

#include "compress/flatten.hpp"

#include <unordered_set>

namespace vellumo::compress {

using pdf::ObjectId;
using pdf::ObjectIdHash;
using IdSet = std::unordered_set<ObjectId, ObjectIdHash>;

namespace {

// Bounds the stack on outlines that nest deep without repeating an item, which the identifier sets
// would not stop. A call at depth 64 still counts its chain; one at 65 returns 0.
constexpr int kMaxOutlineDepth = 64;
constexpr int kMaxNameTreeDepth = 32;

std::uint32_t outline_items(const Object& dict, int depth, IdSet& seen) {
    if (depth > kMaxOutlineDepth) return 0;
    Object item = dict.get("First");
    std::uint32_t count = 0;
    IdSet chain;
    while (item.is_reference()) {
        // Ends a looping Next chain: for A, B, A the second A stops it with a count of 2. The
        // wider set guards only the descent into children.
        if (!chain.insert(item.id()).second) break;
        if (!item.is_dictionary_like()) break;
        ++count;
        // An item met again through another parent is not walked twice, so a
        // crafted outline cannot make the count exponential.
        if (seen.insert(item.id()).second) count += outline_items(item, depth + 1, seen);
        item = item.get("Next");
    }
    return count;
}

std::uint32_t name_tree(const Object& node, int depth, IdSet& seen) {
    if (depth > kMaxNameTreeDepth || !node.is_dictionary_like()) return 0;
    // Tested after the depth, so a node refused as too deep is not marked and can still count
    // through a shorter path.
    if (node.is_reference() && !seen.insert(node.id()).second) return 0;
    std::uint32_t count = 0;
    const Object names = node.get("Names");
    if (names.is_array()) count += static_cast<std::uint32_t>(names.size() / 2);
    const Object kids = node.get("Kids");
    if (kids.is_array())
        for (const auto& kid : kids.items()) count += name_tree(kid, depth + 1, seen);
    return count;
}

}  // namespace

std::uint32_t count_outline_items(const Object& dict, int depth) {
    IdSet seen;
    return outline_items(dict, depth, seen);
}

std::uint32_t count_name_tree(const Object& node, int depth) {
    IdSet seen;
    return name_tree(node, depth, seen);
}

SizeBreakdown measure_sizes(const Document& doc, std::uint64_t file_size) {
    const auto objects = doc.objects();
    IdSet fonts, contents;
    for (const auto& o : objects) {
        if (!o.is_dictionary() || !o.get("Type").is_name("FontDescriptor")) continue;
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
            const Object f = o.get(key);
            if (f.is_reference()) fonts.insert(f.id());
        }
    }
    for (const auto& page : pages_of(doc)) {
        const Object c = page.get("Contents");
        if (c.is_reference()) contents.insert(c.id());
        // A reference to an array passes both tests; the array's own identifier does no harm in
        // the set, since only streams are looked up there.
        if (c.is_array())
            for (const auto& e : c.items())
                if (e.is_reference()) contents.insert(e.id());
    }
    SizeBreakdown s;
    for (const auto& o : objects) {
        if (!o.is_stream()) continue;
        const ObjectId id = o.id();
        const Object subtype = o.get("Subtype");
        const Object type = o.get("Type");
        std::uint64_t* bucket = nullptr;
        if (subtype.is_name("Image"))
            bucket = &s.images;
        else if (fonts.count(id))
            bucket = &s.fonts;
        else if (contents.count(id) || subtype.is_name("Form"))
            bucket = &s.content;
        else if (type.is_name("Metadata"))
            bucket = &s.metadata;
        else if (type.is_name("EmbeddedFile"))
            bucket = &s.attachments;
        // A stream of no listed kind is left out here and so falls into the structure remainder.
        if (bucket) *bucket += o.stored_size();
    }
    s.total = file_size;
    const std::uint64_t parts = s.images + s.fonts + s.content + s.attachments + s.metadata;
    // Unsigned subtraction would wrap: parts of 1200 in a file of 1000 give 0, parts of 700 give
    // 300.
    s.structure = parts > file_size ? 0 : file_size - parts;
    return s;
}

DocumentFeatures count_document_features(const Document& doc) {
    DocumentFeatures f;
    const auto pages = pages_of(doc);
    f.pages = static_cast<std::uint32_t>(pages.size());
    std::uint32_t file_attachments = 0;
    for (const auto& page : pages) {
        for (const auto& a : page_annotations(page)) {
            if (!a.is_dictionary_like()) continue;
            const Object subtype = a.get("Subtype");
            if (!subtype.is_name()) continue;
            const std::string name = subtype.name_value();
            if (name == "Link")
                ++f.links;
            else if (name == "Popup")
                continue;
            else if (name == "Widget")
                ++f.form_fields;
            else {
                ++f.comments;
                // Such an annotation counts twice, as a comment and as an attachment.
                if (name == "FileAttachment") ++file_attachments;
            }
        }
    }
    f.attachments = file_attachments;
    const Object catalog = doc.catalog();
    if (catalog.is_dictionary()) {
        f.tagged = catalog.has("StructTreeRoot");
        const Object oc = catalog.get("OCProperties");
        if (oc.is_dictionary_like()) {
            const Object ocgs = oc.get("OCGs");
            if (ocgs.is_array()) f.layers = static_cast<std::uint32_t>(ocgs.size());
        }
        const Object outlines = catalog.get("Outlines");
        if (outlines.is_dictionary_like()) f.bookmarks = count_outline_items(outlines, 0);
        const Object names = catalog.get("Names");
        // Added to the annotations' count: two file annotations and six Names elements give 2 + 3
        // = 5.
        if (names.is_dictionary_like() && names.has("EmbeddedFiles"))
            f.attachments += count_name_tree(names.get("EmbeddedFiles"), 0);
    }
    for (const auto& o : doc.objects())
        if (o.is_dictionary() && o.get("S").is_name("JavaScript")) ++f.scripts;
    return f;
}

}  // namespace vellumo::compress
