#include "pdf/sanitiser.hpp"

#include "pdf/document.hpp"
#include "pdf/embedded_files.hpp"
#include "pdf/page_tools.hpp"
#include "platform/format.hpp"

#include <algorithm>

namespace vellumo::pdf {

using app::CommandError;

namespace {

bool is_dangerous_action(const Object& action) {
    if (!action.is_dictionary()) return false;
    const Object s = action.get("S");
    return s.is_name("Launch") || s.is_name("JavaScript") || s.is_name("SubmitForm") || s.is_name("ImportData") ||
           opens_other_file(action) || is_script_address(action);
}

// Keeps the named destinations and what the walk of embedded files left of
// the EmbeddedFiles tree (the program's own pictures); drops the rest of the
// name dictionary (scripts, the other trees).
void replace_names(Object& catalog) {
    const Object names = catalog.get("Names");
    catalog.remove("Names");
    if (!names.is_dictionary()) return;
    Object kept = Object::dictionary();
    for (const char* key : {"Dests", "EmbeddedFiles"})
        if (names.has(key)) kept.set(key, names.get(key));
    if (!kept.keys().empty()) catalog.set("Names", kept);
}

// Rich media annotations (a player of embedded media or Flash content) leave
// the page; file attachment annotations go with the walk of embedded files.
bool leaves_the_page(const Object& annotation) {
    return annotation.is_dictionary() && annotation.get("Subtype").is_name("RichMedia");
}

// Cleans one dictionary (or stream dictionary) in place.
void clean_dictionary(Object& dict, const Marker& marker) {
    for (const char* key : {"JS", "JavaScript", "AA", "XFA"}) dict.remove(key);
    // A file specification no attachment holder names (a media clip's, an
    // action's) keeps its name (a link to another file needs it) but loses the
    // file stored in it, unless it is one of the program's own pictures.
    if (dict.has("EF") && !is_own_picture(marker, dict.get("F").string_bytes(), dict)) dict.remove("EF");
    const Object annots = dict.get("Annots");
    if (annots.is_array()) {
        std::vector<Object> kept;
        for (const auto& a : annots.items())
            if (!leaves_the_page(a)) kept.push_back(a);
        if (kept.size() != annots.size()) dict.set("Annots", Object::array(kept));
    }
    if (is_dangerous_action(dict.get("A"))) dict.remove("A");
    const Object next = dict.get("Next");
    if (next.is_dictionary() && is_dangerous_action(next)) {
        dict.remove("Next");
    } else if (next.is_array()) {
        std::vector<Object> safe;
        for (const auto& item : next.items())
            if (!is_dangerous_action(item)) safe.push_back(item);
        if (safe.empty())
            dict.remove("Next");
        else if (safe.size() != next.size())
            dict.set("Next", Object::array(safe));
    }
}

// The object and every direct dictionary and array inside it, with an explicit
// stack; references are not followed (every indirect object is visited from
// the object table).
void clean_tree(const Object& root, const Marker& marker) {
    std::vector<Object> stack{root};
    bool first = true;
    while (!stack.empty()) {
        Object node = std::move(stack.back());
        stack.pop_back();
        if (!first && node.is_reference()) continue;
        first = false;
        if (node.is_dictionary_like()) {
            clean_dictionary(node, marker);
            for (const auto& key : node.keys()) {
                Object value = node.get(key);
                if (!value.is_reference() && (value.is_dictionary() || value.is_array())) stack.push_back(value);
            }
        } else if (node.is_array()) {
            for (const auto& item : node.items())
                if (!item.is_reference() && (item.is_dictionary() || item.is_array())) stack.push_back(item);
        }
    }
}

}  // namespace

app::Reply to_reply(Sanitised s) {
    app::BinaryParts parts;
    app::Json v;
    v["data"] = parts.add(s.data);
    v["remaining"] = s.remaining ? to_json(*s.remaining) : app::Json(nullptr);
    v["unchecked"] = s.remaining ? app::Json(nullptr) : app::Json(s.unchecked);
    return app::Reply::json_with_bytes(std::move(v), parts.take());
}

Sanitised strip_active_content(std::span<const std::uint8_t> document) {
    std::optional<Document> doc;
    try {
        doc.emplace(Document::borrow(document));
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
    // A copy without the pages is no sanitised document: what cannot keep them refuses.
    std::size_t page_count = 0;
    try {
        page_count = doc->pages().size();
    } catch (const Error& e) {
        throw CommandError(
            vellumo::format("The pages of this document cannot be read, so it cannot be sanitized: {}", e.what()));
    }
    check_pages_kept(*doc, "Sanitizing refused");
    const Marker marker = read_marker(*doc);
    Object catalog = doc->catalog();
    // Attachments go through the one walk of what holds embedded files.
    remove_embedded_files(*doc, [&](const EmbeddedFile& f) { return is_own_picture(marker, f.name, f.spec); });
    if (catalog.is_dictionary()) {
        catalog.remove("OpenAction");
        replace_names(catalog);
    }
    std::vector<ObjectId> doomed;
    for (const auto& object : doc->objects()) {
        if (object.is_dictionary() && object.get("Type").is_name("JavaScript")) doomed.push_back(object.id());
        clean_tree(object, marker);
    }
    // The trailer is a direct dictionary of its own.
    Object trailer = doc->trailer();
    clean_dictionary(trailer, marker);
    // libqpdf writes no file without a catalog: an unreadable one is left out
    // and an empty catalog stands in for it.
    if (!catalog.is_dictionary()) {
        Object empty = Object::dictionary();
        empty.set("Type", Object::name("Catalog"));
        trailer.set("Root", empty);
    }
    for (const auto& id : doomed) doc->remove_object(id);

    Sanitised result;
    try {
        result.data = doc->save();
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to save sanitized PDF: {}", e.what()));
    }
    std::size_t kept = 0;
    try {
        kept = Document::borrow(result.data).pages().size();
    } catch (const Error&) {
    }
    if (kept != page_count)
        throw CommandError(
            vellumo::format("The sanitized copy lost pages ({} of {} kept), so it was not made", kept, page_count));
    try {
        const Document again = Document::borrow(result.data);
        result.remaining = scan_active_content(again, read_marker(again));
    } catch (const std::exception& e) {
        // What cannot be checked again is not reported as clean.
        result.remaining.reset();
        result.unchecked = e.what();
    }
    return result;
}

}  // namespace vellumo::pdf
