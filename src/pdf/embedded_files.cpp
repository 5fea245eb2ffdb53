/*
 * Lists the files stored in a document and takes them out again. A file is identified by the
 * object id of its stored stream, so listing and removal agree on what is one file however many
 * places name it. Removal lists first, asks about each file and cuts the stored stream from the
 * rejected specifications; only then does it go over the name tree, the AF arrays, the attachment
 * annotations and the pages to drop what no longer leads to a kept stream.
 */
#include "pdf/embedded_files.hpp"

#include <algorithm>
#include <set>

namespace vellumo::pdf {

namespace {

// The stored file of a file specification: its EF entry's F (else UF) stream.
std::optional<ObjectId> stored_stream(const Object& spec) {
    if (!spec.is_dictionary()) return std::nullopt;
    const Object ef = spec.get("EF");
    if (!ef.is_dictionary()) return std::nullopt;
    for (const char* key : {"F", "UF"}) {
        const Object stream = ef.get(key);
        if (stream.is_stream()) return stream.id();
    }
    return std::nullopt;
}

std::string file_name(const Object& spec) {
    // UF, the Unicode form of the name, goes first, the opposite of the order in stored_stream.
    // The result is empty when neither is a string.
    for (const char* key : {"UF", "F"}) {
        const Object name = spec.get(key);
        if (name.is_string()) return name.string_bytes();
    }
    return {};
}

// The dictionaries that may hold AF or be file attachment annotations: every
// object of the table, and the annotations written in place in a page's Annots.
std::vector<Object> holders(const Document& doc) {
    std::vector<Object> out;
    const Object catalog = doc.catalog();
    // A catalog with an id of its own comes up in the walk of the table below, so only one written
    // in place is added here.
    if (catalog.is_dictionary() && !catalog.is_reference()) out.push_back(catalog);
    for (const auto& o : doc.objects())
        if (o.is_dictionary_like()) out.push_back(o);
    std::vector<Object> pages;
    try {
        pages = doc.pages();
    } catch (const Error&) {
        // The objects of the table were walked all the same.
    }
    for (const auto& page : pages)
        for (const auto& a : page.get("Annots").items())
            if (!a.is_reference() && a.is_dictionary()) out.push_back(a);
    return out;
}

bool is_file_attachment(const Object& annotation) {
    return annotation.is_dictionary() && annotation.get("Subtype").is_name("FileAttachment");
}

}  // namespace

EmbeddedFiles embedded_files(const Document& doc) {
    EmbeddedFiles out;
    std::set<ObjectId> seen;
    auto add = [&](const std::string& name, const Object& spec) {
        // The first holder to name a stream supplies the name and specification, and later ones
        // are passed over. This is why the tree is read before the other holders: its keys win
        // over the names in the specifications.
        const auto stream = stored_stream(spec);
        if (!stream || !seen.insert(*stream).second) return;
        out.files.push_back({name.empty() ? file_name(spec) : name, spec, *stream});
    };
    const Object names = doc.catalog().get("Names");
    if (names.is_dictionary() && names.has("EmbeddedFiles")) {
        out.tree = true;
        const NameTree tree = read_name_tree(names.get("EmbeddedFiles"));
        out.complete = tree.complete;
        for (const auto& [key, spec] : tree.entries) add(key, spec);
        // Entries without a stored file, or sharing a stream already listed, are not in this
        // count, so it can be lower than the number of tree entries.
        out.tree_files = out.files.size();
    }
    std::set<ObjectId> annotations;
    for (const auto& holder : holders(doc)) {
        for (const auto& spec : holder.get("AF").items()) add({}, spec);
        if (!is_file_attachment(holder)) continue;
        const Object fs = holder.get("FS");
        if (stored_stream(fs)) {
            add({}, fs);
        } else if (!holder.is_reference() || annotations.insert(holder.id()).second) {
            // An attachment whose file is elsewhere (or gone) is an attachment all the same.
            out.files.push_back({file_name(fs), holder, holder.id()});
        }
    }
    return out;
}

std::uint64_t remove_embedded_files(Document& doc, const KeepFile& keep) {
    const EmbeddedFiles found = embedded_files(doc);
    std::set<ObjectId> kept;
    std::uint64_t n = 0;
    for (const auto& file : found.files) {
        // An empty function tests false, so without one no file is kept.
        if (keep && keep(file)) {
            kept.insert(file.stream);
            continue;
        }
        ++n;
        // A specification named from somewhere else loses its stored file too.
        Object spec = file.spec;
        if (spec.has("EF")) spec.remove("EF");
    }
    // A tree that added no file to the list still counts as one: with two files removed from AF
    // arrays the answer is 3.
    if (found.tree && found.tree_files == 0) ++n;
    // Goes by the stream, so every specification leading to a kept one stays, while one that lost
    // its EF above has no stream left to look up.
    auto stays = [&](const Object& spec) {
        const auto stream = stored_stream(spec);
        return stream && kept.count(*stream) > 0;
    };
    Object names = doc.catalog().get("Names");
    if (names.is_dictionary() && names.has("EmbeddedFiles")) {
        std::vector<std::pair<std::string, Object>> left;
        for (auto& [key, spec] : name_tree_entries(names.get("EmbeddedFiles")))
            if (stays(spec)) left.emplace_back(key, spec);
        names.remove("EmbeddedFiles");
        if (!left.empty()) {
            // PDF wants the keys of a name tree in order, since readers search by them. The new
            // tree is a single node in which keys and specifications alternate: entries b and a
            // become a, its file, b, its file.
            std::sort(left.begin(), left.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            Object list = Object::array();
            for (const auto& [key, spec] : left) {
                list.append(Object::string(key));
                list.append(spec);
            }
            Object tree = Object::dictionary();
            tree.set("Names", list);
            names.set("EmbeddedFiles", tree);
        }
    }
    for (Object holder : holders(doc)) {
        const Object af = holder.get("AF");
        if (holder.has("AF")) {
            std::vector<Object> left;
            for (const auto& spec : af.items())
                if (stays(spec)) left.push_back(spec);
            // An array that lost nothing is left as it was; one of five entries with two staying
            // is replaced by an array of two.
            if (left.empty())
                holder.remove("AF");
            else if (left.size() != af.size())
                holder.set("AF", Object::array(left));
        }
        if (is_file_attachment(holder) && !stays(holder.get("FS"))) holder.remove("FS");
    }
    std::vector<Object> pages;
    try {
        pages = doc.pages();
    } catch (const Error&) {
    }
    for (Object page : pages) {
        const Object annots = page.get("Annots");
        if (!annots.is_array()) continue;
        std::vector<Object> left;
        // Rejected attachments fail the test here because their FS is already gone or leads to no
        // kept stream. Other kinds of annotation stay whatever they hold.
        for (const auto& a : annots.items())
            if (!is_file_attachment(a) || stays(a.get("FS"))) left.push_back(a);
        if (left.size() != annots.size()) page.set("Annots", Object::array(left));
    }
    return n;
}

}  // namespace vellumo::pdf
