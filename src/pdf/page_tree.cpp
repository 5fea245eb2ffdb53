#include "pdf/page_tree.hpp"

#include <array>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace vellumo::pdf {

namespace {

constexpr std::array<const char*, 4> kInherited = {"Resources", "MediaBox", "CropBox", "Rotate"};

using Inherited = std::map<std::string, Object>;

Inherited overlay(Inherited base, const Object& node) {
    for (const char* key : kInherited)
        if (node.has(key)) base[key] = node.get(key);
    return base;
}

bool is_node(const Object& o) {
    return o.get("Type").is_name("Pages") || (!o.get("Type").is_name("Page") && o.get("Kids").is_array());
}

}  // namespace

bool untangle_page_tree(Document& doc) {
    Object root = doc.catalog().get("Pages");
    if (!root.is_dictionary() || !root.is_reference()) return false;

    struct Frame {
        Object node;
        std::size_t next = 0;
        Inherited inherited;
    };
    struct Leaf {
        Object page;
        Inherited inherited;
        bool again = false;  // reached before: laid out as a copy of its own
    };
    std::unordered_set<ObjectId, ObjectIdHash> visited{root.id()};
    std::vector<Frame> stack{{root, 0, overlay({}, root)}};
    std::vector<Leaf> leaves;
    bool tangled = false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Object kids = frame.node.get("Kids");
        if (frame.next >= kids.size()) {
            stack.pop_back();
            continue;
        }
        Object kid = kids.at(frame.next++);
        // The kid's depth below the root is the stack's size; the loader reads
        // no deeper than kMaxPageTreeDepth, and neither does the repair.
        if (static_cast<int>(stack.size()) > kMaxPageTreeDepth)
            throw Error("the page tree is nested deeper than " + std::to_string(kMaxPageTreeDepth) + " levels");
        if (!kid.is_dictionary()) {
            tangled = true;
            continue;
        }
        // A node or page written in place is read by the loader as an object
        // of its own: so it is laid out.
        if (!kid.is_reference()) {
            kid = doc.add_object(kid.shallow_copy());
            tangled = true;
        }
        const bool first = visited.insert(kid.id()).second;
        if (is_node(kid)) {
            // A node met again closes a loop or is shared: its pages were laid out
            // the first time. One deeper than other readers go is laid out flat,
            // with every page under it.
            if (!first || static_cast<int>(stack.size()) > kUntangledPageTreeDepth) tangled = true;
            if (!first) continue;
            Inherited inherited = overlay(frame.inherited, kid);
            stack.push_back({kid, 0, std::move(inherited)});  // `frame` is not used after this
        } else {
            // A page listed twice is two pages to the loader: it stays two.
            if (!first) tangled = true;
            leaves.push_back({kid, frame.inherited, !first});
        }
    }
    if (!tangled) return false;

    std::vector<Object> pages;
    pages.reserve(leaves.size());
    for (auto& leaf : leaves) {
        if (leaf.again) leaf.page = doc.add_object(leaf.page.shallow_copy());
        for (const auto& [key, value] : leaf.inherited)
            if (!leaf.page.has(key)) leaf.page.set(key, value);
        leaf.page.set("Parent", root);
        pages.push_back(leaf.page);
    }
    root.set("Kids", Object::array(pages));
    root.set("Count", Object::integer(static_cast<long long>(pages.size())));
    for (const char* key : kInherited) root.remove(key);
    return true;
}

}  // namespace vellumo::pdf
