/*
 * Counts, removes, rotates and extracts pages of a PDF given whole as bytes. The editing functions
 * follow one path: borrow the bytes as a Document, list its pages, change it in memory and save to
 * new bytes, leaving the input as it was. The small helpers at the top turn library errors into
 * command failures by stage, load or save. turned_document differs: a library error there gives an
 * empty result, which leaves the writing to the interface. No state outlives a call.
 */
#include "pdf/page_tools.hpp"

#include "pdf/document.hpp"
#include "pdf/page_tree.hpp"
#include "platform/format.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace vellumo::pdf {

using app::CommandError;

namespace {

// The returned Document borrows `bytes`, so the caller's buffer has to outlive it, saving
// included.
Document load_or_fail(std::span<const std::uint8_t> bytes) {
    try {
        return Document::borrow(bytes);
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
}

Bytes save_or_fail(const Document& doc) {
    try {
        return doc.save();
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to save PDF: {}", e.what()));
    }
}

// Loading can succeed while walking the page tree fails, so this second step reports its errors
// with the load text too.
std::vector<Object> pages_or_fail(const Document& doc) {
    try {
        return doc.pages();
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
}

// The page's rotation as a viewer reads it: its own Rotate, else the nearest
// ancestor's (the Parent chain, each node once, at most 64 levels).
long long current_rotation(const Object& page) {
    std::unordered_set<ObjectId, ObjectIdHash> seen;
    Object node = page;
    for (int depth = 0; depth < 64 && node.is_dictionary(); ++depth) {
        // Only referenced nodes can be remembered by id; a chain of direct dictionaries is bounded
        // by the depth limit instead.
        if (node.is_reference() && !seen.insert(node.id()).second) break;
        if (node.has("Rotate")) {
            const auto v = node.get("Rotate").number_value();
            // The nearest Rotate settles the matter even when unusable: the answer is 0 and no
            // ancestor is asked. The finite and 1e9 tests must precede the cast, which is
            // undefined for a value out of range.
            if (!v || !std::isfinite(*v) || *v != std::floor(*v) || std::fabs(*v) > 1e9) return 0;
            const auto r = static_cast<long long>(*v);
            // Not reduced to one turn: 450 and -90 come back as they are, and callers do the
            // reduction.
            return r % 90 == 0 ? r : 0;
        }
        node = node.get("Parent");
    }
    return 0;
}

// The page's Rotate as it stands (its own, else the nearest ancestor's), as
// the interface's writer reads it to decide whether to write one: any number,
// 0 without one.
double standing_rotation(const Object& page) {
    // Unlike current_rotation, this hands back odd values such as 45 or 450 untouched, so that
    // they differ from the wanted turn and get rewritten.
    std::unordered_set<ObjectId, ObjectIdHash> seen;
    Object node = page;
    for (int depth = 0; depth < 64 && node.is_dictionary(); ++depth) {
        if (node.is_reference() && !seen.insert(node.id()).second) break;
        if (node.has("Rotate")) return node.get("Rotate").number_value().value_or(0);
        node = node.get("Parent");
    }
    return 0;
}

// A rotation as viewers read it: 0, 90, 180 or 270.
long long quarter_turn(long long r) {
    // Adding 360 before the second remainder lifts negative values: -90 gives -90 + 360 = 270,
    // while 450 gives 90 + 360 = 450, then 90.
    return r % 90 != 0 ? 0 : ((r % 360) + 360) % 360;
}

constexpr std::string_view kRecordsMarker = "Vellumo_Annotations:";
constexpr std::string_view kPictureFilePrefix = "vellumo_img_";
constexpr std::string_view kOwnAnnotationPrefix = "vellumo-";

// Whether the file holds what the interface's save rewrites from its records.
bool holds_own_records(const Document& doc, const std::vector<Object>& pages) {
    // A match in any one place is enough. The Info entries are looked at first; walking all
    // annotations of all pages comes last, as the longest search.
    const Object info = doc.trailer().get("Info");
    if (info.get("VellumoAnnotations").text().starts_with(kRecordsMarker) ||
        info.get("Keywords").text().starts_with(kRecordsMarker) || info.has("VellumoKeywords"))
        return true;
    const Object files = doc.catalog().get("Names").get("EmbeddedFiles");
    if (files.is_dictionary())
        for (const auto& [name, _] : name_tree_entries(files))
            if (name.starts_with(kPictureFilePrefix)) return true;
    for (const Object& page : pages)
        for (const Object& annotation : page.get("Annots").items())
            if (annotation.get("NM").text().starts_with(kOwnAnnotationPrefix)) return true;
    return false;
}

// gmtime_r fills a local struct instead of shared storage, which keeps this usable from any
// thread. With a four-digit year the text takes 17 characters and its terminator.
std::string pdf_date(std::time_t now) {
    std::tm t{};
    gmtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &t);
    return text;
}

}  // namespace

void check_pages_kept(const Document& doc, std::string_view refused) {
    std::optional<std::size_t> page;
    try {
        page = doc.unreadable_page();
    } catch (const Error&) {
        return;  // no page tree to walk: each writer says what it does then
    }
    if (page)
        throw app::CommandError(vellumo::format(
            "{}: page {} could not be read (it is damaged or nested too deeply), so a copy would lose it", refused,
            *page));
}

app::Json to_json(const PdfInfo& info) {
    app::Json v;
    // An absent title or author is written as null rather than left out, so the keys are there in
    // every answer.
    v["page_count"] = info.page_count;
    v["title"] = info.title ? app::Json(*info.title) : app::Json(nullptr);
    v["author"] = info.author ? app::Json(*info.author) : app::Json(nullptr);
    return v;
}

namespace {

// Why a document whose page tree lists no page has none to count.
std::string why_no_pages(const Document& doc) {
    // The tests go from the outside in, each relying on the one before, so the first broken link
    // is the one named. A Pages entry that leads to no dictionary is told apart from a missing
    // entry.
    const Object root = doc.trailer().get("Root");
    if (!root.is_dictionary()) return "it has no document catalog";
    if (!root.has("Pages")) return "its catalog names no page tree";
    const Object tree = root.get("Pages");
    if (!tree.is_dictionary()) return "its page tree is missing or is not a dictionary";
    if (!tree.get("Kids").is_array()) return "its page tree has no list of pages";
    return "its page tree lists no pages";
}

}  // namespace

PdfInfo get_pdf_info(std::span<const std::uint8_t> document) {
    Document doc = load_or_fail(document);
    std::size_t count = 0;
    try {
        count = doc.pages().size();
    } catch (const Error& first) {
        // A tree libqpdf will not walk (a loop, a kid that is null): the
        // pages the repair lays out, each node once, which is what the
        // document opens with after it. This copy is never saved.
        try {
            untangle_page_tree(doc);
            count = doc.pages().size();
        } catch (const Error&) {
            // Reports the error of the first walk, not that of the attempted repair, since the
            // first describes the document as it was given.
            throw CommandError(vellumo::format("Failed to load PDF: {}", first.what()));
        }
    }
    // Stands after both ways of counting, so a repaired tree that still has no page is refused as
    // well.
    if (count == 0)
        throw CommandError(vellumo::format("The document has no page that can be read: {}", why_no_pages(doc)));
    PdfInfo info;
    info.page_count = count;
    return info;
}

Bytes delete_page(std::span<const std::uint8_t> document, std::uint64_t page_number) {
    Document doc = load_or_fail(document);
    const std::size_t count = pages_or_fail(doc).size();
    // Compared at full 64-bit width before the cast to size_t. A number outside the range skips
    // the removal and goes straight to the save.
    if (page_number >= 1 && page_number <= count) {
        if (count == 1) throw CommandError("The document would have no pages left");
        try {
            doc.remove_pages({static_cast<std::size_t>(page_number)});
        } catch (const Error& e) {
            throw CommandError(vellumo::format("Failed to save PDF: {}", e.what()));
        }
    }
    return save_or_fail(doc);
}

Bytes rotate_page(std::span<const std::uint8_t> document, std::uint64_t page_number, std::int64_t degrees) {
    // Tested before loading, so a bad angle is reported even for a document that cannot be read.
    if (degrees % 90 != 0)
        throw CommandError(vellumo::format("Rotation must be a multiple of 90 degrees, not {}", degrees));
    Document doc = load_or_fail(document);
    const auto pages = pages_or_fail(doc);
    // Guards the index below: 0 would wrap around at page_number - 1.
    if (page_number < 1 || page_number > pages.size())
        throw CommandError(vellumo::format("Page {} not found", page_number));
    check_pages_kept(doc, "Rotation refused");
    Object page = pages[page_number - 1];
    if (page.is_dictionary()) {
        // |current| <= 1e9 and degrees is a 32-bit value: the sum cannot overflow.
        const long long sum = current_rotation(page) + degrees;
        // The remainder keeps the sign of the sum: 270 + 180 = 450 is written as 90, and 0 - 90 as
        // -90. The page gets its own Rotate, so an inherited one no longer applies to it and
        // sibling pages stay as they are.
        page.set("Rotate", Object::integer(sum % 360));
    }
    return save_or_fail(doc);
}

std::optional<Bytes> turned_document(std::span<const std::uint8_t> document, const PageTurns& turns, std::time_t now) {
    // The values are unsigned, so an upper bound is enough. This runs outside the try block and
    // fails for the caller, whereas library errors further down give an empty result.
    for (const auto r : turns.rotations)
        if (r % 90 != 0 || r > 270)
            throw CommandError(vellumo::format("Rotation must be a multiple of 90 degrees, not {}", r));
    try {
        Document doc = Document::borrow(document);
        // The tests that give up come before the first change to the document, and `rotations` is
        // indexed by page below, so the sizes must match exactly.
        if (doc.was_encrypted()) return std::nullopt;
        const auto pages = doc.pages();
        if (pages.size() != turns.rotations.size()) return std::nullopt;  // pages taken off its end
        if (holds_own_records(doc, pages)) return std::nullopt;
        const std::unordered_set<std::uint64_t> provisional(turns.provisional.begin(), turns.provisional.end());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            Object page = pages[i];
            if (!page.is_dictionary()) continue;
            const long long asked = static_cast<long long>(turns.rotations[i]);
            // For a provisional page the turn is added to its own rotation: Rotate -90 reads as
            // 270, and a turn of 180 makes 450, written as 90. Other pages take the value asked
            // for as it is.
            const long long wanted =
                provisional.count(i + 1) ? quarter_turn(quarter_turn(current_rotation(page)) + asked) : asked;
            // Compares with the raw value, so a standing -90 is rewritten as 270 although both
            // look the same. A matching inherited value is left alone, and the page gets no Rotate
            // of its own.
            if (standing_rotation(page) != static_cast<double>(wanted)) page.set("Rotate", Object::integer(wanted));
        }
        Object catalog = doc.readable_catalog();
        catalog.remove("Outlines");
        Object trailer = doc.trailer();
        Object info = trailer.get("Info");
        // A new Info must be linked from the trailer, or the date set below would belong to an
        // object nothing refers to.
        if (!info.is_dictionary()) {
            info = doc.add_object(Object::dictionary());
            trailer.set("Info", info);
        }
        if (info.has("Keywords") && info.get("Keywords").text().empty()) info.remove("Keywords");
        info.set("ModDate", Object::string(pdf_date(now)));
        return doc.save_keeping_streams();
    } catch (const Error&) {
        // What libqpdf cannot read or write, the interface's own writer may.
        return std::nullopt;
    }
}

// Works by removing the pages not listed. With 4 pages and the list 3, 3, 9, 1, the set holds 1, 3
// and 9, so 2 and 4 go and the result is 1, 3 in document order. The list 9 alone would remove all
// 4 and is refused.
Bytes extract_pages(std::span<const std::uint8_t> document, const std::vector<std::uint64_t>& page_numbers) {
    Document doc = load_or_fail(document);
    const std::size_t count = pages_or_fail(doc).size();
    const std::unordered_set<std::uint64_t> keep(page_numbers.begin(), page_numbers.end());
    std::vector<std::size_t> remove;
    for (std::size_t n = 1; n <= count; ++n)
        if (!keep.count(n)) remove.push_back(n);
    if (remove.size() == count) throw CommandError("The document would have no pages left");
    try {
        doc.remove_pages(remove);
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to save PDF: {}", e.what()));
    }
    return save_or_fail(doc);
}

// Takes the documents by value and empties the list before throwing; the outcome is the same
// whatever is passed, an empty list included.
void merge_pdfs(std::vector<Bytes> documents) {
    documents.clear();
    throw CommandError("PDF merging is handled on the frontend using pdf-lib");
}

}  // namespace vellumo::pdf
