// The documents the back end has just sent to the page, held for a short while
// so that the page can name one in a later request instead of sending its bytes
// back (the open-time checks of a document read a moment ago, say).
//
// A reply's byte array of at least kShelfMinimum bytes is put on the shelf and
// reaches the page with a reference: an opaque random name. A request may then
// give that document as {"$ref": name} wherever a document argument is read
// (Args::document, Args::byte_array). The shelf is bounded: at most kShelfCount
// documents and kShelfBytes in all, each for at most kShelfSeconds; the oldest
// go first. A name that is no longer held answers the error value
// {"$documentGone": name}, upon which the page sends the bytes themselves.
//
// The shelf shares the reply's buffer (no copy). Any thread; one mutex, held only
// to add, look up or drop entries, never while anything else is locked.
#pragma once

#include "app/reply.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vellumo::app {

inline constexpr std::size_t kShelfMinimum = 64 * 1024;
inline constexpr std::size_t kShelfCount = 4;
inline constexpr std::size_t kShelfBytes = std::size_t{768} << 20;
inline constexpr int kShelfSeconds = 120;

// A stretch of a shared buffer: the part of a reply that is one document.
struct ShelvedDocument {
    std::shared_ptr<const Bytes> buffer;
    std::size_t offset = 0;
    std::size_t length = 0;

    std::span<const std::uint8_t> bytes() const { return {buffer->data() + offset, length}; }
};

// Puts the document on the shelf and answers its name.
std::string shelve_document(ShelvedDocument document);

// The document of that name, or none when it is not (or no longer) held. With
// `refresh`, it becomes the newest entry again (a document being read goes last).
std::optional<ShelvedDocument> find_shelved_document(const std::string& name, bool refresh = false);

// Empties the shelf (tests, and the window going away).
void clear_document_shelf();

}  // namespace vellumo::app
