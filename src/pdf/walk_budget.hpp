// The budget of a command that goes through a whole document (its security
// scan, information, sanitising, page deletion and rotation, encryption, the
// marks of its pages, compression, PDF/A): libqpdf holds every object it has
// read, about 3.5 KB each besides the document's bytes (a 142 MB document of a
// million pages took 3.4 GB to rotate one page). The document's objects are
// counted from its cross-reference data before anything is read; one whose
// estimate passes the budget is refused with the catalogue's error
// "budget.tooLarge", naming its size, and nothing of it is changed.
// The walk itself then runs within a time and memory limit (walk_worker.hpp).
#pragma once

#include "pdf/document.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellumo::pdf {

// The memory a whole-document command may take for its document.
inline constexpr std::uint64_t kWalkMemoryBudget = 2ull << 30;
// What libqpdf holds of one object once read (measured on documents of
// 50,000 pages: 3.3 KB an object with its dictionary and stream).
inline constexpr std::uint64_t kBytesPerObject = 3584;

// The memory a walk of `objects` objects in a document of `bytes` bytes is estimated to take.
inline std::uint64_t walk_estimate(std::uint64_t objects, std::uint64_t bytes) {
    return objects * kBytesPerObject + 2 * bytes;
}

// The most objects a document of `bytes` bytes may hold for a walk within `budget`.
std::uint64_t objects_within(std::uint64_t bytes, std::uint64_t budget = kWalkMemoryBudget);

// Throws the refusal (app::CommandError with the record {key, message,
// params}) when going through `doc`, read from `bytes` bytes, would pass `budget`.
void check_walk_budget(const Document& doc, std::uint64_t bytes, std::uint64_t budget = kWalkMemoryBudget);

// The same for a document given as bytes; one that cannot be read passes (the
// command then says why it cannot read it).
void check_walk_budget(std::span<const std::uint8_t> bytes, std::uint64_t budget = kWalkMemoryBudget);

}  // namespace vellumo::pdf
