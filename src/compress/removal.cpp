#include "compress/removal.hpp"

#include "pdf/embedded_files.hpp"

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

namespace {

// Takes the script actions out of the action chains hanging from a document's
// dictionaries through Next (a single action or an array of them). A script
// action met in a chain is replaced by what follows it, so the actions after
// it still run. Each indirect action is cleaned once (loops end); at most
// kActionBudget actions are read in a document and chains are followed at
// most kMaxActionDepth levels: past either, the rest of a chain is cut off.
class ScriptCleaner {
public:
    explicit ScriptCleaner(const std::set<ObjectId>& scripts) : scripts_(scripts) {}

    // Whether `action` is a script action (read through a reference or not).
    bool is_script(const Object& action) const {
        if (action.is_reference()) return scripts_.count(action.id()) > 0;
        return action.is_dictionary() && is_script_kind(action.get("S"));
    }

    // Cleans the chain below `action` (not a script action itself).
    void clean_below(Object action, int depth) {
        if (!action.is_dictionary() || !action.has("Next")) return;
        if (action.is_reference() && !cleaned_.insert(action.id()).second) return;
        const Object next = action.get("Next");
        const std::vector<Object> given = next.is_array() ? next.items() : std::vector<Object>{next};
        std::vector<Object> kept;
        bool changed = false;
        for (const auto& item : given) changed = splice(item, depth + 1, kept) || changed;
        if (!changed) return;
        if (kept.empty())
            action.remove("Next");
        else if (kept.size() == 1)
            action.set("Next", kept.front());
        else
            action.set("Next", Object::array(kept));
    }

    std::uint64_t removed() const { return removed_; }

private:
    static constexpr std::size_t kActionBudget = 100000;
    static constexpr int kMaxActionDepth = 256;

    // Appends to `kept` what stands for `item` once its scripts are gone;
    // answers whether that differs from `item` itself.
    bool splice(const Object& item, int depth, std::vector<Object>& kept) {
        if (++read_ > kActionBudget || depth > kMaxActionDepth) {
            ++removed_;
            return true;
        }
        if (!is_script(item)) {
            clean_below(item, depth);
            kept.push_back(item);
            return false;
        }
        // The script goes; the actions after it take its place (once: a
        // script met again through a loop leaves nothing).
        if (item.is_reference() && !dropped_.insert(item.id()).second) return true;
        ++removed_;
        const Object next = item.get("Next");
        if (next.is_array())
            for (const auto& after : next.items()) splice(after, depth + 1, kept);
        else if (next.is_dictionary())
            splice(next, depth + 1, kept);
        return true;
    }

    const std::set<ObjectId>& scripts_;
    std::set<ObjectId> cleaned_, dropped_;
    std::size_t read_ = 0;
    std::uint64_t removed_ = 0;
};

}  // namespace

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
    ScriptCleaner cleaner(scripts);
    // The dictionaries that hold actions: every object's, and annotations
    // written in place in a page's Annots.
    std::vector<Object> holders;
    for (const auto& o : objects)
        if (o.is_dictionary()) holders.push_back(o);
    for (const auto& page : pages_of(doc))
        for (const auto& a : page_annotations(page))
            if (!a.is_reference() && a.is_dictionary()) holders.push_back(a);
    for (Object o : holders) {
        if (o.has("AA")) {
            o.remove("AA");
            ++n;
        }
        for (const char* key : {"A", "OpenAction"}) {
            const Object v = o.get(key);
            if (cleaner.is_script(v)) {
                o.remove(key);
                ++n;
            } else {
                cleaner.clean_below(v, 0);
            }
        }
    }
    add_count(log, "removed_scripts", n + cleaner.removed());
}

void remove_attachments(Document& doc, std::vector<LogEntry>& log) {
    add_count(log, "removed_attachments", pdf::remove_embedded_files(doc));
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
