/*
 * Keeps the people and computers of a Book and turns them into rows and errors for callers. Edits
 * that name a person or computer first look it up in store.book(), so an unknown one is settled
 * before store.change runs its lambda on the Book to be saved. A sign-in passes through
 * sign_in_ticket, verify_ticket and settle_sign_in in that order, and the ticket's copy of the
 * person ties the last step to the first. Computers are recognised by the hash of their token, so
 * the token itself is handed out once, by add_device.
 */
#include "office/people.hpp"

#include "pairing/hashing.hpp"
#include "pairing/pairing.hpp"
#include "text/conversions.hpp"
#include "text/orderings.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

namespace vellumo::share {

namespace {

BookError book_refusal(std::string key, std::string message) {
    return BookError(BookError::Kind::Refused, message, said(std::move(key)));
}

BookError book_refusal(Said s, std::string message) {
    return BookError(BookError::Kind::Refused, message, std::move(s));
}

BookError person_not_found() {
    return book_refusal("share.people.notFound", "no such person");
}

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. For "é"
// (0xC3 0xA9) the first byte counts and the second does not, giving 1.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Folds only the ASCII letters: "Anna" equals "ANNA", while "É" and "é" differ because their bytes
// are compared as they stand. add_person and sign_in_ticket must share this rule, or a login could
// be accepted as new and then find somebody else.
bool same_login(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The pointer leads into book.people and holds only until that vector changes. The edits below
// dereference it unchecked, relying on their find_person call having already thrown for an unknown
// id.
Person* person_in(Book& book, std::int64_t id) {
    for (Person& p : book.people)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

HashedPassword hash_new_password(std::string_view password) {
    // The upper limit is in bytes and the lower one in characters: seven "é" are 14 bytes but
    // still too short. Testing the bytes first also bounds the text that char_count has to walk.
    if (password.size() > kPasswordMaxBytes)
        throw book_refusal(said_with_u64(said("share.people.passwordLong"), "count", kPasswordMaxBytes),
                           "a password can have at most " + std::to_string(kPasswordMaxBytes) + " bytes");
    if (char_count(password) < kPasswordMinChars)
        throw book_refusal(said_with_u64(said("share.people.passwordShort"), "count", kPasswordMinChars),
                           "a password needs at least " + std::to_string(kPasswordMinChars) + " characters");
    try {
        return HashedPassword{argon2_hash_password(password)};
    } catch (const std::exception& e) {
        // A hashing failure is rethrown as a Refused BookError with its own Said, so
        // book_error_said passes it on like the length refusals and callers handle one exception
        // type.
        throw book_refusal(said_with_str(said("share.err.internal"), "detail", e.what()), e.what());
    }
}

std::string book_time_now() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The milliseconds are split into whole seconds for gmtime_r and a remainder for the fraction:
    // 1738314900250 gives 1738314900 and 250, written "2025-01-31T09:15:00.250Z". The zero-padded
    // fields make times sort as text in time order.
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

std::int64_t add_person(BookStore& store, std::string_view login, std::string_view display_name, Role role,
                        const HashedPassword& password) {
    // Trimming comes before the tests, so a login of spaces counts as empty and " anna " collides
    // with "Anna". The trimmed forms are also the ones stored.
    const std::string l = trim_whitespace(login);
    const std::string d = trim_whitespace(display_name);
    if (l.empty() || d.empty())
        throw book_refusal("share.people.nameRequired", "a person needs a sign-in name and a display name");
    // Suspended people are compared too, so a suspended person keeps the login; removing the
    // person frees it.
    for (const Person& p : store.book().people)
        if (same_login(p.login, l))
            throw book_refusal(said_with_str(said("share.people.loginTaken"), "login", l),
                               "somebody already signs in as " + l);
    std::int64_t id = 0;
    // The id is taken from the same Book that receives the person, so both belong to one change.
    // If the change throws, no id is returned.
    store.change([&](Book& b) {
        id = take_next_id(b);
        b.people.push_back(Person{id, l, d, role, password.phc, false, book_time_now()});
    });
    return id;
}

// The reference points into the given book, so it must not be kept across a change to its people.
const Person& find_person(const Book& book, std::int64_t id) {
    for (const Person& p : book.people)
        if (p.id == id) return p;
    throw person_not_found();
}

void rename_person(BookStore& store, std::int64_t id, std::string_view display_name) {
    const std::string d = trim_whitespace(display_name);
    if (d.empty()) throw book_refusal("share.people.nameRequired", "a person needs a display name");
    // Called only for its throw: an unknown id ends here, before the lambda dereferences
    // person_in's result.
    find_person(store.book(), id);
    store.change([&](Book& b) { person_in(b, id)->display_name = d; });
}

void set_person_role(BookStore& store, std::int64_t id, Role role) {
    find_person(store.book(), id);
    store.change([&](Book& b) { person_in(b, id)->role = role; });
}

void set_person_suspended(BookStore& store, std::int64_t id, bool suspended) {
    find_person(store.book(), id);
    store.change([&](Book& b) { person_in(b, id)->suspended = suspended; });
}

void set_person_password(BookStore& store, std::int64_t id, const HashedPassword& password) {
    find_person(store.book(), id);
    store.change([&](Book& b) { person_in(b, id)->password_hash = password.phc; });
}

void remove_person(BookStore& store, std::int64_t id) {
    // erase_if would quietly remove nothing for an unknown id; this call turns that case into a
    // refusal and avoids a pointless save.
    find_person(store.book(), id);
    store.change([&](Book& b) { std::erase_if(b.people, [&](const Person& p) { return p.id == id; }); });
}

// An unknown login gives an empty ticket rather than an error, so the caller goes on to
// verify_ticket and spends the same hashing time.
SignInTicket sign_in_ticket(const Book& book, std::string_view login) {
    const std::string l = trim_whitespace(login);
    for (const Person& p : book.people)
        if (same_login(p.login, l)) return SignInTicket{p};
    return {};
}

bool verify_ticket(const SignInTicket& ticket, std::string_view password) {
    // The over-long text never reaches Argon2. The decoy is checked in its place and the result
    // thrown away.
    if (password.size() > kPasswordMaxBytes) {
        verify_password(std::nullopt, "");  // the same cost as any other refusal
        return false;
    }
    // With no person in the ticket, nullopt makes verify_password work on its decoy and answer
    // false.
    return verify_password(ticket.person ? std::optional<std::string>(ticket.person->password_hash) : std::nullopt,
                           password);
}

// The order of the tests matters. An empty ticket must be ruled out before ticket.person is
// dereferenced, and suspension is reported only after the password has proved right, so a wrong
// password on a suspended person answers WrongPassword. `out` is written only for Ok and may be
// null.
SignIn settle_sign_in(const Book& book, const SignInTicket& ticket, bool verified, Person* out) {
    if (!ticket.person) return SignIn::UnknownLogin;
    if (!verified) return SignIn::WrongPassword;
    // The person is read again by id, so suspension and the copy in `out` reflect the book as it
    // is now, not the ticket. Each new hash has a fresh salt, so even setting the same password
    // again meanwhile changes the hash and refuses this sign-in.
    const auto it = std::find_if(book.people.begin(), book.people.end(),
                                 [&](const Person& p) { return p.id == ticket.person->id; });
    // Removed or given another password while the hash was checked: the password
    // that was verified is no longer this person's.
    if (it == book.people.end() || it->password_hash != ticket.person->password_hash) return SignIn::WrongPassword;
    if (it->suspended) return SignIn::Suspended;
    if (out) *out = *it;
    return SignIn::Ok;
}

std::string add_device(BookStore& store, std::string_view name) {
    const std::string token = random_token();
    const std::string hash = token_hash(token);
    // Only the hash goes into the record. The token is returned after the change has succeeded, so
    // a failed save throws and no caller holds a token the book does not know.
    store.change([&](Book& b) {
        const std::int64_t id = take_next_id(b);
        b.devices.push_back(Device{id, clean_device_name(name), hash, book_time_now(), std::nullopt, false});
    });
    return token;
}

std::optional<Device> touch_device(BookStore& store, std::string_view token) {
    const std::string hash = token_hash(token);
    const auto& devices = store.book().devices;
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const Device& d) { return !d.revoked && d.token_hash == hash; });
    if (it == devices.end()) return std::nullopt;
    // The id is copied out because the change may replace the book that `it` points into.
    const std::int64_t id = it->id;
    const std::string now = book_time_now();
    try {
        store.change([&](Book& b) {
            // The whole condition is tested again on the Book being edited, so a record that no
            // longer matches is left alone.
            for (Device& d : b.devices)
                if (d.id == id && !d.revoked && d.token_hash == hash) {
                    d.last_seen = now;
                    break;
                }
        });
    } catch (const BookError&) {
        // Only the time of this visit is lost.
    }
    // The book is read afresh after the change. The new time is set on the copy as well, because
    // after a failed save the book still holds the earlier one.
    for (const Device& d : store.book().devices)
        if (d.id == id) {
            Device copy = d;
            copy.last_seen = now;
            return copy;
        }
    return std::nullopt;
}

// The record stays in the book with its flag set; touch_device and device_rows then pass over it.
// Revoking a computer twice is accepted, while an unknown id is refused.
void revoke_device(BookStore& store, std::int64_t id) {
    const auto& devices = store.book().devices;
    if (std::none_of(devices.begin(), devices.end(), [&](const Device& d) { return d.id == id; }))
        throw book_refusal("share.devices.notFound", "no such computer");
    store.change([&](Book& b) {
        for (Device& d : b.devices)
            if (d.id == id) {
                d.revoked = true;
                break;
            }
    });
}

void revoke_device_by_token(BookStore& store, std::string_view token) {
    const std::string hash = token_hash(token);
    const auto& devices = store.book().devices;
    // Unlike revoke_device, an unknown token is no error: the call returns without saving
    // anything.
    if (std::none_of(devices.begin(), devices.end(), [&](const Device& d) { return d.token_hash == hash; })) return;
    store.change([&](Book& b) {
        for (Device& d : b.devices)
            if (d.token_hash == hash) {
                d.revoked = true;
                break;
            }
    });
}

void set_office_name(BookStore& store, std::string_view name) {
    // An empty result is accepted here, unlike the names of people.
    const std::string n = trim_whitespace(name);
    store.change([&](Book& b) { b.name = n; });
}

std::vector<PersonSummary> sorted_people(const Book& book) {
    std::vector<PersonSummary> rows;
    for (const Person& p : book.people) rows.push_back(person_summary(p));
    sort_people(rows);
    return rows;
}

std::vector<DeviceSummary> device_rows(const Book& book) {
    std::vector<DeviceSummary> rows;
    for (const Device& d : book.devices)
        if (!d.revoked) rows.push_back(device_summary(d));
    return rows;
}

// Only a refusal that carries a Said is shown in its own words. Other errors, such as a failed
// save, become the internal message with what() as its detail.
Said book_error_said(const BookError& error) {
    if (error.kind() == BookError::Kind::Refused && error.said()) return *error.said();
    return said_with_str(said("share.err.internal"), "detail", error.what());
}

CommandError command_error_from_book_error(const BookError& error) {
    // The same test as in book_error_said, so both agree on which errors are the caller's to
    // correct (Invalid) and which are internal.
    if (error.kind() == BookError::Kind::Refused && error.said())
        return CommandError{CommandError::Kind::Invalid, *error.said(), error.what(), {}};
    return internal_command_error(error.what());
}

std::string mdns_host_label(std::string_view computer_name) {
    std::string label = dash_non_alphanumerics(computer_name);
    // For "-Front-Desk-" the first other character is at 1 and the last at 10, so 10 characters
    // remain: "Front-Desk". A label that is empty or all dashes has no such character and takes
    // the fixed name. DNS limits a label to 63 bytes.
    const auto first = label.find_first_not_of('-');
    if (first == std::string::npos) return "vellumo-host";
    label = label.substr(first, label.find_last_not_of('-') - first + 1);
    return cut_chars(label, 63);
}

}  // namespace vellumo::share
