// The office book's people and paired computers: adding, renaming, roles,
// suspension, passwords and removal of people; pairing, recognising and revoking
// computers; sign-in checks; the rows of the status screen.
//
// Every change is made on a copy of the book, written to "office.json", and only
// then swapped in: a change whose save fails leaves the book in memory as it was
// (and answers BookError Io), so memory never holds what the disk does not.
//
// Passwords are hashed (Argon2id, ~19 MiB and tens of milliseconds) before the
// engine lock is taken: hash_new_password() makes a HashedPassword that the book
// operations only store. A sign-in likewise copies the person under the lock
// (sign_in_ticket), verifies the password without it (verify_ticket), and settles
// the outcome under the lock again (settle_sign_in), where a person removed,
// suspended or given a new password meanwhile is refused. Passwords of more than
// 1,024 bytes are refused before any hashing.
//
// Refusals (BookError Refused, key and message):
//   "share.people.nameRequired"  "a person needs a sign-in name and a display name" /
//                                "a person needs a display name" (renaming)
//   "share.people.loginTaken" {login}  "somebody already signs in as {}"
//   "share.people.notFound"      "no such person"
//   "share.devices.notFound"     "no such computer"
//   "share.people.passwordShort" {count: 8}    "a password needs at least 8 characters"
//   "share.people.passwordLong" {count: 1024}  "a password can have at most 1024 bytes"
//
// Not thread-safe: the engine lock guards the book (hash_new_password and
// verify_ticket excepted, which touch no book).
#pragma once

#include "protocol/command_error.hpp"
#include "records/summaries.hpp"
#include "store/book_store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

inline constexpr std::size_t kPasswordMinChars = 8;
inline constexpr std::size_t kPasswordMaxBytes = 1024;

struct HashedPassword {
    std::string phc;
};

// Checks the length and hashes; BookError Refused for a short or long password or
// a hashing failure ("share.err.internal").
HashedPassword hash_new_password(std::string_view password);

// The current time as the book writes it: "2025-01-31T09:15:00.250Z".
std::string book_time_now();

std::int64_t add_person(BookStore& store, std::string_view login, std::string_view display_name, Role role,
                        const HashedPassword& password);
const Person& find_person(const Book& book, std::int64_t id);
void rename_person(BookStore& store, std::int64_t id, std::string_view display_name);
void set_person_role(BookStore& store, std::int64_t id, Role role);
void set_person_suspended(BookStore& store, std::int64_t id, bool suspended);
void set_person_password(BookStore& store, std::int64_t id, const HashedPassword& password);
void remove_person(BookStore& store, std::int64_t id);

enum class SignIn { Ok, WrongPassword, Suspended, UnknownLogin };
struct SignInTicket {
    std::optional<Person> person;  // a copy, taken under the lock
};
SignInTicket sign_in_ticket(const Book& book, std::string_view login);
// Outside the lock: one full Argon2 verification whether or not the login exists.
bool verify_ticket(const SignInTicket& ticket, std::string_view password);
// Under the lock again: the outcome, with a copy of the person when it is Ok.
SignIn settle_sign_in(const Book& book, const SignInTicket& ticket, bool verified, Person* person = nullptr);

// A new computer: its token in clear (kept nowhere on the host).
std::string add_device(BookStore& store, std::string_view name);
// The computer of a token (not revoked); its last_seen is set and saved (a failed
// save only loses that time).
std::optional<Device> touch_device(BookStore& store, std::string_view token);
void revoke_device(BookStore& store, std::int64_t id);
void revoke_device_by_token(BookStore& store, std::string_view token);
void set_office_name(BookStore& store, std::string_view name);

std::vector<PersonSummary> sorted_people(const Book& book);
std::vector<DeviceSummary> device_rows(const Book& book);

Said book_error_said(const BookError& error);
CommandError command_error_from_book_error(const BookError& error);
// The host label for discovery: non-alphanumerics to "-", "-" trimmed, 63
// characters, "vellumo-host" when empty.
std::string mdns_host_label(std::string_view computer_name);

}  // namespace vellumo::share
