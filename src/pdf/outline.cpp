/*
 * Lists a PDF outline level by level and keeps several open documents ready for it.
 * OutlineReaders::open parses a document and files its reader under a random name; later calls
 * give that name with the parent nodes and get one list of children per parent. A reader walks a
 * sibling chain and turns destinations into page indexes, through two lookup tables it builds on
 * first need. Those tables change during reads, which is why OutlineReaders::children holds the
 * mutex throughout.
 */
#include "pdf/outline.hpp"

#include "app/reply.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"

#include <charconv>
#include <unordered_set>

namespace vellumo::pdf {

using app::CommandError;

namespace {

// A named destination may name a dictionary whose /D is the destination; a
// name that leads to another name is not followed further than this.
constexpr int kDestinationDepth = 4;

}  // namespace

OutlineReader::OutlineReader(Document document) : document_(std::move(document)) {}

std::vector<OutlineEntry> OutlineReader::children(const std::optional<ObjectId>& parent) {
    Object node;
    if (parent) {
        node = document_.object(*parent);
        if (!node.is_dictionary())
            throw CommandError(vellumo::format("Bookmark {} is not in this document", node_text(*parent)));
    } else {
        node = document_.catalog().get("Outlines");
        if (!node.is_dictionary()) return {};
    }
    std::vector<OutlineEntry> out;
    std::unordered_set<ObjectId, ObjectIdHash> seen;
    // The seen set lasts for one call, so it stops a sibling loop but not a loop between levels.
    for (Object at = node.get("First"); at.is_dictionary(); at = at.get("Next")) {
        // A direct dictionary cannot be named again: only referenced nodes are
        // listed (a chain of direct objects cannot loop, nor be unfolded).
        if (!at.is_reference() || !seen.insert(at.id()).second) break;
        OutlineEntry entry;
        entry.node = at.id();
        entry.title = at.get("Title").text();
        Object destination = at.get("Dest");
        // Dest takes precedence; the action is consulted only when Dest is null, and an action
        // other than GoTo leaves the destination null, hence no page.
        if (destination.is_null()) {
            const Object action = at.get("A");
            if (action.is_dictionary() && action.get("S").is_name("GoTo")) destination = action.get("D");
        }
        entry.page_index = page_of(destination);
        entry.count = at.get("Count").integer_value().value_or(0);
        entry.has_children = at.get("First").is_dictionary();
        out.push_back(std::move(entry));
    }
    return out;
}

// Resolves by recursion: names and dictionaries lead to page_of_named or to /D, each step raising
// depth by one, until an array is reached whose first element gives the page.
std::optional<std::size_t> OutlineReader::page_of(const Object& destination, int depth) {
    if (destination.is_name() || destination.is_string()) return page_of_named(destination, depth);
    if (destination.is_dictionary())
        return depth < kDestinationDepth ? page_of(destination.get("D"), depth + 1) : std::nullopt;
    if (!destination.is_array() || destination.size() == 0) return std::nullopt;
    const Object first = destination.at(0);
    if (!pages_) {
        // The table is created before the page tree is read, so a failed read leaves it empty and
        // later calls do not try again.
        pages_.emplace();
        try {
            const auto pages = document_.pages();
            // emplace keeps the first index when one object is listed as a page twice: listed at 2
            // and 5, it resolves to 2.
            for (std::size_t i = 0; i < pages.size(); ++i) pages_->emplace(pages[i].id(), i);
        } catch (const Error&) {
            // A page tree that cannot be read: no destination resolves.
        }
    }
    if (first.is_reference()) {
        const auto it = pages_->find(first.id());
        if (it != pages_->end()) return it->second;
        return std::nullopt;
    }
    // A page given by its number (a destination of another document's form).
    if (const auto n = first.integer_value(); n && *n >= 0 && static_cast<std::size_t>(*n) < pages_->size())
        return static_cast<std::size_t>(*n);
    return std::nullopt;
}

// With a limit of 4, a name that leads to another name is looked up at depths 0, 1, 2 and 3, then
// given up, so two names pointing at each other end without a page.
std::optional<std::size_t> OutlineReader::page_of_named(const Object& name, int depth) {
    if (depth >= kDestinationDepth) return std::nullopt;
    const Object catalog = document_.catalog();
    if (name.is_name()) {
        // PDF 1.1: the catalog's /Dests dictionary, keyed by names.
        const Object dests = catalog.get("Dests");
        return dests.is_dictionary() ? page_of(dests.get(name.name_value()), depth + 1) : std::nullopt;
    }
    // The name tree is read once and kept for the reader's life; for a repeated key the first
    // entry wins.
    if (!named_) {
        named_.emplace();
        const Object names = catalog.get("Names");
        if (names.is_dictionary())
            for (auto& [key, value] : read_name_tree(names.get("Dests")).entries)
                named_->emplace(key, std::move(value));
    }
    const auto it = named_->find(name.string_bytes());
    if (it != named_->end()) return page_of(it->second, depth + 1);
    // A string may also name an entry of the /Dests dictionary.
    const Object dests = catalog.get("Dests");
    return dests.is_dictionary() ? page_of(dests.get(name.string_bytes()), depth + 1) : std::nullopt;
}

std::string node_text(const ObjectId& id) {
    return std::to_string(id.number) + " " + std::to_string(id.generation);
}

// Strict inverse of node_text: "12 0" reads 12, needs the space, then 0 up to the very end. "12",
// "12 0x" and "0 0" give none. The end test comes before the dereference, so text that stops after
// the number is not read past.
std::optional<ObjectId> node_of_text(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    ObjectId id;
    auto [after_number, e1] = std::from_chars(p, end, id.number);
    if (e1 != std::errc{} || after_number == end || *after_number != ' ' || id.number == 0) return std::nullopt;
    auto [after_generation, e2] = std::from_chars(after_number + 1, end, id.generation);
    if (e2 != std::errc{} || after_generation != end) return std::nullopt;
    return id;
}

// Parsing runs before the lock is taken, so a slow document does not hold up other readers.
std::string OutlineReaders::open(app::SharedBytes bytes) {
    std::unique_ptr<OutlineReader> reader;
    try {
        reader = std::make_unique<OutlineReader>(Document::borrow(bytes.bytes()));
    } catch (const LoadError& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
    std::string name = platform::random_uuid_v4();
    std::scoped_lock lock(mutex_);
    // The reader borrows the bytes, so both are held together. Held declares the reader last,
    // which destroys it before the bytes it reads; keep that order.
    held_.push_front(Held{name, std::move(bytes), std::move(reader)});
    while (held_.size() > kOutlineReaderCount) held_.pop_back();
    return name;
}

std::vector<std::vector<OutlineEntry>> OutlineReaders::children(const std::string& name,
                                                                const std::vector<std::optional<ObjectId>>& parents) {
    std::scoped_lock lock(mutex_);
    auto it = held_.begin();
    while (it != held_.end() && it->name != name) ++it;
    if (it == held_.end()) throw CommandError("That outline is no longer open", app::Json{{"$outlineGone", name}});
    // splice relinks the list node without moving it, so `it` stays valid for the reads below. The
    // reader counts as used even if a read then fails.
    held_.splice(held_.begin(), held_, it);
    std::vector<std::vector<OutlineEntry>> out;
    out.reserve(parents.size());
    try {
        // One failing parent discards the whole answer, so a result holds a list for each parent
        // asked.
        for (const auto& parent : parents) out.push_back(it->reader->children(parent));
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Could not read the bookmarks: {}", e.what()));
    }
    return out;
}

// A name that is no longer held is ignored, so closing twice or after eviction does no harm.
void OutlineReaders::close(const std::string& name) {
    std::scoped_lock lock(mutex_);
    held_.remove_if([&](const Held& h) { return h.name == name; });
}

std::size_t OutlineReaders::open_count() const {
    std::scoped_lock lock(mutex_);
    return held_.size();
}

}  // namespace vellumo::pdf
