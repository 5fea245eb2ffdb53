// The office book "office.json": the hosting computer's own record of its office
// (its name, the library folder, the people who may sign in, the computers paired
// with it and the identifier counter). Only the host reads or writes it.
//
// Book {"name", "library": string|null, "next_id": i64, "people": [Person],
//   "devices": [Device]}: every key may be missing (empty name, no library, 0, [],
//   []); the array form may stop after any value; null is refused for the lists
//   ("a sequence"); "library" other than a string or null: "path string".
// Person {"id": i64, "login", "display_name", "role", "password_hash",
//   "suspended": bool, "created"}: every key required ("struct Person with 7 elements").
// Device {"id": i64, "name", "token_hash", "paired_at", "last_seen": string|null,
//   "revoked": bool}: "last_seen" may be missing from the object; the array form
//   needs all six ("struct Device with 6 elements").
//
// Written with two spaces of indentation, every key, no line break at the end.
//
// Any thread; plain values.
#pragma once

#include "protocol/actor.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

struct Person {
    std::int64_t id = 0;
    std::string login;
    std::string display_name;
    Role role = Role::Editor;
    std::string password_hash;
    bool suspended = false;
    std::string created;

    bool operator==(const Person&) const = default;
};

struct Device {
    std::int64_t id = 0;
    std::string name;
    std::string token_hash;
    std::string paired_at;
    std::optional<std::string> last_seen;
    bool revoked = false;

    bool operator==(const Device&) const = default;
};

struct Book {
    std::string name;
    // The library folder's path as text (valid UTF-8; see set_library).
    std::optional<std::string> library;
    // The identifier most recently handed out (not the next free one).
    std::int64_t next_id = 0;
    std::vector<Person> people;
    std::vector<Device> devices;
    // The old versions the library keeps of each document: the newest this many,
    // and of those as many as fit in `version_bytes` when it is set.
    std::uint64_t versions_kept = 20;
    std::optional<std::uint64_t> version_bytes;

    bool operator==(const Book&) const = default;
};

template <>
struct Codec<Person> {
    static Person read(Cursor& c);
    static void write(Writer& w, const Person& p);
};
template <>
struct Codec<Device> {
    static Device read(Cursor& c);
    static void write(Writer& w, const Device& d);
};
template <>
struct Codec<Book> {
    static Book read(Cursor& c);
    static void write(Writer& w, const Book& b);
};

// The whole file text to a Book; throws FormError (with its place).
Book deserialize_book(std::string_view text);

// The Book as the file's text (indented by two spaces, no final line break).
// Throws FormError "path contains invalid UTF-8 characters" when the library path
// is not valid UTF-8 (set_library keeps such a path out of a Book).
std::string serialize_book(const Book& book);

// Sets or clears the library folder. A path that is not valid UTF-8 is refused with
// std::invalid_argument "path contains invalid UTF-8 characters", and the book
// stays as it was, so that no later save fails for it.
void set_library(Book& book, std::optional<std::string> path);

// Makes the counter safe to count on after reading a file that someone else may
// have edited: afterwards next_id is at least 0 and at least every id in use, so
// the next identifier handed out is above all of them and never 0 (the host's own
// actor). Returns true when next_id changed.
bool settle_next_id(Book& book);

// Hands out the next identifier: next_id + 1, stored back into next_id. At the top
// of the range it throws std::overflow_error "no identifiers are left in the office
// book" and changes nothing.
std::int64_t take_next_id(Book& book);

}  // namespace vellumo::share
