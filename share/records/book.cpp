/*
 * Translates the office book between JSON text and Book values and keeps its library path and
 * identifier counter in order. One table of fields per record serves both reading and writing, so
 * a field added there is handled in both directions. After reading, settle_next_id must run before
 * take_next_id, because the counter in the text may lag behind the ids in use.
 */
#include "records/book.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vellumo::share {

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;
constexpr std::string_view kBadPath = "path contains invalid UTF-8 characters";

const RecordForm<Person>& person_form() {
    static const RecordForm<Person> f{
        "struct Person",
        {field<&Person::id>("id"), field<&Person::login>("login"), field<&Person::display_name>("display_name"),
         field<&Person::role>("role"), field<&Person::password_hash>("password_hash"),
         field<&Person::suspended>("suspended"), field<&Person::created>("created")}};
    return f;
}

// "last_seen" is Optional where the book's fields are Defaulted: an object may omit it, but an
// array must still hold a value in its place.
const RecordForm<Device>& device_form() {
    static const RecordForm<Device> f{
        "struct Device",
        {field<&Device::id>("id"), field<&Device::name>("name"), field<&Device::token_hash>("token_hash"),
         field<&Device::paired_at>("paired_at"), field<&Device::last_seen>("last_seen", Presence::Optional),
         field<&Device::revoked>("revoked")}};
    return f;
}

// Written by hand so that a wrong type is refused as "path string". peek only looks at the token,
// so each accepted case must also consume it.
void read_library(Cursor& c, Book& b) {
    switch (c.peek()) {
        case Token::Null:
            c.read_null();
            b.library.reset();
            return;
        case Token::String:
            b.library = std::string(c.read_string());
            return;
        default:
            c.fail_type("path string");
    }
}

// Checks the path again because the field is public and can be assigned without set_library.
void write_library(Writer& w, const Book& b) {
    if (!b.library) return w.null();
    if (!platform::is_valid_utf8(*b.library)) throw FormError(std::string(kBadPath));
    w.string(*b.library);
}

const RecordForm<Book>& book_form() {
    static const RecordForm<Book> f{"struct Book",
                                    {field<&Book::name>("name", kDefaulted),
                                     {"library", kDefaulted, read_library, write_library},
                                     field<&Book::next_id>("next_id", kDefaulted),
                                     field<&Book::people>("people", kDefaulted),
                                     field<&Book::devices>("devices", kDefaulted),
                                     field<&Book::versions_kept>("versions_kept", kDefaulted),
                                     field<&Book::version_bytes>("version_bytes", kDefaulted)}};
    return f;
}

}  // namespace

Person Codec<Person>::read(Cursor& c) {
    return read_record(c, person_form());
}
void Codec<Person>::write(Writer& w, const Person& p) {
    write_record(w, person_form(), p);
}
Device Codec<Device>::read(Cursor& c) {
    return read_record(c, device_form());
}
void Codec<Device>::write(Writer& w, const Device& d) {
    write_record(w, device_form(), d);
}
Book Codec<Book>::read(Cursor& c) {
    return read_record(c, book_form());
}
void Codec<Book>::write(Writer& w, const Book& b) {
    write_record(w, book_form(), b);
}

Book deserialize_book(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<Book>::read(c); });
}

std::string serialize_book(const Book& book) {
    std::string out;
    Writer w(out, 2);
    Codec<Book>::write(w, book);
    return out;
}

void set_library(Book& book, std::optional<std::string> path) {
    // The check comes before the assignment, so a refused path leaves the book unchanged; an empty
    // optional skips it and clears the folder.
    if (path && !platform::is_valid_utf8(*path)) throw std::invalid_argument(std::string(kBadPath));
    book.library = std::move(path);
}

// People and devices draw from one counter, so both lists count. With next_id 3, people 1 and 7
// and device 5, next_id becomes 7 and the result is true; -2 with empty lists becomes 0.
bool settle_next_id(Book& book) {
    std::int64_t high = std::max<std::int64_t>(book.next_id, 0);
    for (const auto& p : book.people) high = std::max(high, p.id);
    for (const auto& d : book.devices) high = std::max(high, d.id);
    const bool changed = high != book.next_id;
    book.next_id = high;
    return changed;
}

std::int64_t take_next_id(Book& book) {
    // Tested before the increment, since signed overflow is undefined. The maximum itself can
    // still be handed out; the call after that throws.
    if (book.next_id == std::numeric_limits<std::int64_t>::max())
        throw std::overflow_error("no identifiers are left in the office book");
    // Returns the value it stores: from 7, both are 8. The new count lives only in this Book until
    // it is saved.
    return ++book.next_id;
}

}  // namespace vellumo::share
