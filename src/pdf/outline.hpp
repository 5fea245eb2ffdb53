// Reading a document's outline (its bookmarks) a level at a time, so that a
// file of a hundred thousand bookmarks opens with its first level only and a
// branch is read when the user unfolds it.
//
// OutlineReader answers the children of one node: the outline's root (the
// catalog's /Outlines) or a bookmark, named by its object. The children are
// the /First .. /Next chain; each is read once per call (a chain that loops
// ends where it comes back), and the chain ends at the first link that is not
// a dictionary (a damaged or missing object). Each child carries its title
// (a text string as UTF-8), the page its destination resolves to (explicit
// destinations, named ones from /Dests or the /Names /Dests tree, and a GoTo
// action's /D; none when it resolves to no page of the document), its /Count
// as written (negative: the file keeps it closed), and whether it has
// children (a /First that is a dictionary). Nothing is followed across
// levels: a loop through /First is the caller's to notice (it knows the nodes
// it has already shown).
//
// OutlineReaders holds the documents whose outlines the window is reading,
// each parsed once and read where the bytes lie, under a random name: at most
// kOutlineReaderCount at once (the least recently used goes first). A name
// that is no longer held answers CommandError "That outline is no longer
// open" with the value {"$outlineGone": name}, upon which the window opens it
// again with the document.
//
// Threading: OutlineReader belongs to one thread at a time; OutlineReaders is
// for any thread (one mutex, held while a reader reads).
#pragma once

#include "app/args.hpp"
#include "pdf/document.hpp"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellumo::pdf {

inline constexpr std::size_t kOutlineReaderCount = 8;

struct OutlineEntry {
    ObjectId node;
    std::string title;
    std::optional<std::size_t> page_index;  // from 0
    long long count = 0;
    bool has_children = false;
};

class OutlineReader {
public:
    explicit OutlineReader(Document document);

    // The children of `parent`, or of the outline's root when none; empty when
    // the document has no outline. Throws CommandError "Bookmark {} is not in
    // this document" when `parent` is no dictionary of the document.
    std::vector<OutlineEntry> children(const std::optional<ObjectId>& parent);

private:
    std::optional<std::size_t> page_of(const Object& destination, int depth = 0);
    std::optional<std::size_t> page_of_named(const Object& name, int depth);

    Document document_;
    std::optional<std::unordered_map<ObjectId, std::size_t, ObjectIdHash>> pages_;
    std::optional<std::unordered_map<std::string, Object>> named_;
};

// "12 0": the text form of a node's identity in the window; none when `text`
// is not two whole numbers of the right size.
std::string node_text(const ObjectId& id);
std::optional<ObjectId> node_of_text(const std::string& text);

class OutlineReaders {
public:
    // Parses the document where its bytes lie (kept alive by the reader) and
    // answers the reader's name. Throws CommandError "Failed to load PDF: {}".
    std::string open(app::SharedBytes bytes);
    // The children of each of `parents` (none: the root), in their order.
    std::vector<std::vector<OutlineEntry>> children(const std::string& name,
                                                    const std::vector<std::optional<ObjectId>>& parents);
    void close(const std::string& name);
    std::size_t open_count() const;

private:
    struct Held {
        std::string name;
        app::SharedBytes bytes;
        std::unique_ptr<OutlineReader> reader;
    };
    mutable std::mutex mutex_;
    std::list<Held> held_;  // the most recently used first
};

}  // namespace vellumo::pdf
