#include "compress/removal.hpp"

#include "compress/flatten.hpp"
#include "compress/measure.hpp"

namespace vellumo::compress {

namespace {

bool is_script_kind(const Object& s) {
    return s.is_name("Launch") || s.is_name("ImportData") || s.is_name("SubmitForm") || s.is_name("JavaScript");
}

void add_count(std::vector<LogEntry>& log, const char* code, std::uint64_t n) {
    if (n > 0) log.push_back({code, n, std::nullopt});
}

// The names dictionary: the catalog's Names, resolved when a reference.
Object names_dictionary(const Document& doc) {
    const Object catalog = doc.catalog();
    if (!catalog.is_dictionary()) return Object();
    const Object names = catalog.get("Names");
    return names.is_dictionary() ? names : Object();
}

}  // namespace

void remove_metadata(Document& doc, std::vector<LogEntry>& log) {
    Object trailer = doc.trailer();
    bool removed = trailer.has("Info");
    trailer.remove("Info");
    Object catalog = doc.catalog();
    if (catalog.is_dictionary()) {
        removed = catalog.has("Metadata") || removed;
        catalog.remove("Metadata");
    }
    if (removed) log.push_back({"removed_metadata", std::nullopt, std::nullopt});
}

void remove_thumbnails(Document& doc, std::vector<LogEntry>& log) {
    std::uint64_t n = 0;
    for (Object page : pages_of(doc)) {
        if (!page.is_dictionary() || !page.has("Thumb")) continue;
        page.remove("Thumb");
        ++n;
    }
    add_count(log, "removed_thumbnails", n);
}

std::set<ObjectId> collect_script_actions(const Document& doc, const std::vector<ObjectId>& ids) {
    std::set<ObjectId> out;
    for (const auto& id : ids) {
        const Object o = doc.object(id);
        if (o.is_dictionary() && is_script_kind(o.get("S"))) out.insert(id);
    }
    return out;
}

void remove_scripts(Document& doc, std::vector<LogEntry>& log) {
    std::uint64_t n = 0;
    Object names = names_dictionary(doc);
    if (names.is_dictionary() && names.has("JavaScript")) {
        names.remove("JavaScript");
        n = 1;
    }
    const auto objects = doc.objects();
    std::vector<ObjectId> ids;
    ids.reserve(objects.size());
    for (const auto& o : objects) ids.push_back(o.id());
    const auto scripts = collect_script_actions(doc, ids);
    for (Object o : objects) {
        if (!o.is_dictionary()) continue;
        if (o.has("AA")) {
            o.remove("AA");
            ++n;
        }
        for (const char* key : {"A", "OpenAction"}) {
            const Object v = o.get(key);
            const bool script =
                v.is_reference() ? scripts.count(v.id()) > 0 : v.is_dictionary() && is_script_kind(v.get("S"));
            if (script) {
                o.remove(key);
                ++n;
            }
        }
    }
    add_count(log, "removed_scripts", n);
}

void remove_attachments(Document& doc, std::vector<LogEntry>& log) {
    std::uint64_t n = 0;
    Object names = names_dictionary(doc);
    if (names.is_dictionary() && names.has("EmbeddedFiles")) {
        const std::uint32_t files = count_name_tree(names.get("EmbeddedFiles"), 0);
        n = files == 0 ? 1 : files;
        names.remove("EmbeddedFiles");
    }
    for (Object page : pages_of(doc)) {
        const auto annots = page_annotations(page);
        std::vector<Object> kept;
        for (const auto& a : annots)
            if (!(a.is_dictionary_like() && a.get("Subtype").is_name("FileAttachment"))) kept.push_back(a);
        if (kept.size() == annots.size()) continue;
        n += annots.size() - kept.size();
        page.set("Annots", Object::array(kept));
    }
    add_count(log, "removed_attachments", n);
}

void remove_tags(Document& doc, std::vector<LogEntry>& log) {
    Object catalog = doc.catalog();
    bool had = false;
    if (catalog.is_dictionary()) {
        had = catalog.has("StructTreeRoot");
        catalog.remove("StructTreeRoot");
        catalog.remove("MarkInfo");
    }
    for (Object o : doc.objects()) {
        if (!o.is_dictionary()) continue;
        o.remove("StructParents");
        o.remove("StructParent");
    }
    if (had) log.push_back({"removed_tags", std::nullopt, std::nullopt});
}

void remove_private_data(Document& doc, std::vector<LogEntry>& log) {
    std::uint64_t n = 0;
    for (Object o : doc.objects()) {
        if (!o.is_dictionary_like() || !o.has("PieceInfo")) continue;
        o.remove("PieceInfo");
        ++n;
    }
    add_count(log, "removed_private", n);
}

}  // namespace vellumo::compress
