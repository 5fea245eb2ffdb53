/*
 * Refuses a document whose estimated memory for a full walk passes the budget. The overload taking
 * bytes opens the document just to count its objects, then hands over to the one taking a
 * Document, which builds the refusal.
 */
#include "pdf/walk_budget.hpp"

#include "app/reply.hpp"
#include "platform/format.hpp"

#include <optional>
#include <string>

namespace vellumo::pdf {

std::uint64_t objects_within(std::uint64_t bytes, std::uint64_t budget) {
    // The guard keeps the unsigned subtraction from wrapping when the bytes alone use up the
    // budget. For 142,000,000 bytes and the default budget: (2,147,483,648 - 284,000,000) / 3584
    // gives 519,945 objects, rounded down.
    return 2 * bytes >= budget ? 0 : (budget - 2 * bytes) / kBytesPerObject;
}

void check_walk_budget(const Document& doc, std::uint64_t bytes, std::uint64_t budget) {
    const std::uint64_t objects = doc.object_count();
    if (walk_estimate(objects, bytes) <= budget) return;
    // Rounds up, so a one-byte document is named as 1 MB, not 0.
    const std::uint64_t megabytes = (bytes + 999'999) / 1'000'000;
    const std::uint64_t limit = objects_within(bytes, budget);
    app::Json params{{"megabytes", megabytes}, {"count", objects}, {"limit", limit}};
    const std::string text = vellumo::format(
        "This document is too large to go through at once: {} MB in {} objects, and the program reads at most {} "
        "objects of a document this size within the memory it allows itself",
        megabytes, objects, limit);
    throw app::CommandError(text, app::Json{{"key", "budget.tooLarge"}, {"message", text}, {"params", params}});
}

void check_walk_budget(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
    std::optional<Document> doc;
    try {
        doc.emplace(Document::borrow(bytes.data(), bytes.size()));
    } catch (const Error&) {
        return;
    }
    check_walk_budget(*doc, bytes.size(), budget);
}

}  // namespace vellumo::pdf
