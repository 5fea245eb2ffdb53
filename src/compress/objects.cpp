#include "compress/objects.hpp"

#include "app/reply.hpp"

#include <functional>
#include <map>
#include <string_view>
#include <unordered_set>

namespace vellumo::compress {

namespace {

using IdSet = std::unordered_set<ObjectId, ObjectIdHash>;

// The dictionary of a stream in PDF syntax without its Length, for comparing.
std::string comparison_text(const Object& stream) {
    std::string s = "<<";
    for (const auto& key : stream.keys()) {
        if (key == "Length") continue;
        s += " /" + key + " " + stream.get(key).unparse();
    }
    return s + " >>";
}

// FNV-1a, 64 bits, of the stored bytes, read in chunks: only narrows the
// search, the full comparison decides.
std::uint64_t stored_hash(const Object& stream) {
    std::uint64_t h = 1469598103934665603ull;
    stream.read_stored([&h](const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    });
    return h;
}

// Rewrites, in place, every reference inside the direct value `o` that the map
// holds. Returns the value to store when `o` itself is a reference to replace.
void rewrite_references(Object& o, const std::map<ObjectId, ObjectId>& map, const Document& doc, int depth) {
    if (depth > kMaxDirectDepth) return;
    auto replaced = [&](const Object& v) -> std::optional<Object> {
        if (!v.is_reference()) return std::nullopt;
        auto it = map.find(v.id());
        if (it == map.end()) return std::nullopt;
        return doc.object(it->second);
    };
    if (o.is_array()) {
        auto items = o.items();
        bool changed = false;
        for (auto& item : items) {
            if (auto r = replaced(item)) {
                item = *r;
                changed = true;
            } else if (!item.is_reference()) {
                rewrite_references(item, map, doc, depth + 1);
            }
        }
        if (changed) o.set_items(items);
    } else if (o.is_dictionary_like()) {
        for (const auto& key : o.keys()) {
            Object v = o.get(key);
            if (auto r = replaced(v))
                o.set(key, *r);
            else if (!v.is_reference())
                rewrite_references(v, map, doc, depth + 1);
        }
    }
}

// A direct copy of a value that holds no other object.
Object scalar_copy(const Object& o) {
    switch (o.kind()) {
        case Object::Kind::Boolean:
            return Object::boolean(*o.boolean_value());
        case Object::Kind::Integer:
            return Object::integer(*o.integer_value());
        case Object::Kind::Real:
            return Object::real(*o.number_value());
        case Object::Kind::Name:
            return Object::name(o.name_value());
        case Object::Kind::String:
            return Object::string(o.string_bytes());
        default:
            return Object::null();
    }
}

}  // namespace

std::uint32_t merge_duplicate_streams(Document& doc) {
    // Streams are first grouped by their comparison text and stored size,
    // which costs no copy of their bytes; only streams that share both are
    // hashed, and only those that share the hash too are compared in full.
    // Most documents' pictures differ in size, so their bytes are never held.
    struct Candidate {
        Object stream;
        std::uint64_t hash = 0;
    };
    std::map<std::pair<std::uint64_t, std::string>, std::vector<Candidate>> by_shape;
    const auto objects = doc.objects();
    for (const auto& o : objects) {
        if (!o.is_stream()) continue;
        const Object type = o.get("Type");
        if (type.is_name("XRef") || type.is_name("Metadata") || type.is_name("ObjStm")) continue;
        by_shape[{o.stored_size(), comparison_text(o)}].push_back({o});
    }
    std::map<ObjectId, ObjectId> replacements;
    for (auto& [shape, candidates] : by_shape) {
        if (candidates.size() < 2) continue;
        for (auto& c : candidates) c.hash = stored_hash(c.stream);
        // Candidates are in ascending identifier order: the first of each set
        // of identical streams is its leader.
        std::vector<std::pair<const Candidate*, std::optional<Bytes>>> leaders;
        for (const auto& c : candidates) {
            std::optional<Bytes> data;
            bool merged = false;
            for (auto& [leader, leader_data] : leaders) {
                if (leader->hash != c.hash) continue;
                if (!leader_data) leader_data = leader->stream.raw_data();
                if (!data) data = c.stream.raw_data();
                if (*leader_data == *data) {
                    replacements[c.stream.id()] = leader->stream.id();
                    merged = true;
                    break;
                }
            }
            if (!merged) leaders.emplace_back(&c, std::move(data));
        }
    }
    if (replacements.empty()) return 0;
    Object trailer = doc.trailer();
    rewrite_references(trailer, replacements, doc, 0);
    for (Object o : objects) {
        if (replacements.count(o.id())) continue;
        rewrite_references(o, replacements, doc, 0);
    }
    for (const auto& [dup, leader] : replacements) doc.remove_object(dup);
    return static_cast<std::uint32_t>(replacements.size());
}

IdMap build_page_map(const std::vector<Object>& source_pages, const std::vector<Object>& destination_pages) {
    IdMap map;
    for (std::size_t i = 0; i < source_pages.size() && i < destination_pages.size(); ++i)
        map[source_pages[i].id()] = destination_pages[i].id();
    return map;
}

ObjectCopier::ObjectCopier(const Document& source, Document& destination, IdMap page_map)
    : source_(source), destination_(destination), pages_(std::move(page_map)) {}

Object ObjectCopier::reference_to(const Object& ref) {
    const ObjectId id = ref.id();
    if (auto it = pages_.find(id); it != pages_.end()) return destination_.object(it->second);
    if (auto it = copied_.find(id); it != copied_.end()) return destination_.object(it->second);
    // The new number is taken before the value is copied, so a cycle back to
    // this object finds it in the map. Containers get an empty object of their
    // kind (libqpdf neither turns a placeholder into a stream nor keeps a key
    // whose value is null), filled when the work list reaches it.
    Object target;
    if (ref.is_stream())
        target = destination_.add_stream("");
    else if (ref.is_dictionary())
        target = destination_.add_object(Object::dictionary());
    else if (ref.is_array())
        target = destination_.add_object(Object::array());
    else
        target = destination_.add_object(scalar_copy(ref));
    copied_[id] = target.id();
    if (ref.is_stream() || ref.is_dictionary() || ref.is_array()) pending_.emplace_back(ref, target);
    return target;
}

Object ObjectCopier::copy_direct(const Object& o, int depth) {
    if (o.is_reference()) return reference_to(o);
    if (depth > kMaxDirectDepth) return Object::null();
    if (o.is_array()) {
        std::vector<Object> items;
        for (const auto& item : o.items()) items.push_back(copy_direct(item, depth + 1));
        return Object::array(items);
    }
    if (o.is_dictionary()) {
        Object d = Object::dictionary();
        for (const auto& key : o.keys()) d.set(key, copy_direct(o.get(key), depth + 1));
        return d;
    }
    return scalar_copy(o);  // a fresh value: libqpdf ties even direct values to their document
}

Object ObjectCopier::copy(const Object& o) {
    Object result = copy_direct(o, 0);
    // Work through the referenced objects iteratively: a long chain of
    // references costs work-list entries, not stack.
    while (!pending_.empty()) {
        auto [src, dst] = std::move(pending_.back());
        pending_.pop_back();
        if (src.is_stream()) {
            Object dict = Object::dictionary();
            for (const auto& key : src.keys())
                if (key != "Length") dict.set(key, copy_direct(src.get(key), 1));
            dst.set_stream(dict, src.raw_data());
        } else if (src.is_array()) {
            std::vector<Object> items;
            for (const auto& item : src.items()) items.push_back(copy_direct(item, 1));
            destination_.replace_object(dst.id(), Object::array(items));
        } else {
            Object value = Object::dictionary();
            for (const auto& key : src.keys()) value.set(key, copy_direct(src.get(key), 1));
            destination_.replace_object(dst.id(), value);
        }
    }
    return result;
}

std::size_t prune_unreachable(Document& doc) {
    IdSet reached;
    std::vector<std::pair<Object, int>> work;
    const Object trailer = doc.trailer();
    for (const auto& key : trailer.keys()) work.emplace_back(trailer.get(key), 0);
    while (!work.empty()) {
        auto [o, depth] = std::move(work.back());
        work.pop_back();
        if (o.is_reference()) {
            if (!reached.insert(o.id()).second) continue;
            depth = 0;
        } else if (depth > kMaxDirectDepth) {
            continue;
        }
        if (o.is_array()) {
            for (auto& item : o.items()) work.emplace_back(std::move(item), depth + 1);
        } else if (o.is_dictionary_like()) {
            for (const auto& key : o.keys()) work.emplace_back(o.get(key), depth + 1);
        }
    }
    std::size_t removed = 0;
    for (const auto& o : doc.objects()) {
        if (reached.count(o.id())) continue;
        doc.remove_object(o.id());
        ++removed;
    }
    return removed;
}

void write_document_to(Document& doc, const std::string& path) {
    prune_unreachable(doc);
    try {
        doc.save_to_file(path);
    } catch (const pdf::Error& e) {
        throw app::CommandError(std::string("Could not write the PDF: ") + e.what());
    }
}

Bytes write_document(Document& doc, const Document* encryption_of) {
    prune_unreachable(doc);
    try {
        return encryption_of ? doc.save_with_encryption_of(*encryption_of) : doc.save();
    } catch (const pdf::Error& e) {
        throw app::CommandError(std::string("Could not write the PDF: ") + e.what());
    }
}

}  // namespace vellumo::compress
