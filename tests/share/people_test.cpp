// The office book's people and computers: trimming and logins, password rules,
// sign-in outcomes, changes whose save fails, ids, computers, orders and labels.
#include "office/people.hpp"
#include "library_helpers.hpp"
#include "pairing/hashing.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace vellumo::share {
namespace {

using test::quote;
using test::Scratch;
namespace fs = std::filesystem;

// Changes an office book in a scratch folder and checks what the callers see: trimmed names,
// refusals, sign-in results, ids and the saved file. refusal_key() turns the outcome of a change
// into one word: "ok", the message key of a refusal, or "io" for a BookError that carries no
// message. The fixture loads a new store for each test, so ids start from 1 again. Signing in
// takes three steps that must keep their order: a ticket is made from the book, the password is
// verified against the ticket, and the result is settled against the book as it then stands.
std::string refusal_key(const std::function<void()>& f) {
    try {
        f();
    } catch (const BookError& e) {
        return e.said() ? e.said()->key : std::string("io");
    }
    return "ok";
}

class People : public ::testing::Test {
protected:
    // Must be declared before the store, which loads from this folder. Members are destroyed in
    // reverse order, so the store also goes before its folder does.
    Scratch scratch;
    BookStore store = BookStore::load(scratch.path() / "office");
    // The static local is hashed on first use and then shared by the tests of this process, which
    // saves an Argon2 run for each person added. Its password is "correct horse".
    static const HashedPassword& pw() {
        static const HashedPassword hashed = hash_new_password("correct horse");
        return hashed;
    }
};

TEST_F(People, NamesAreTrimmedAndLoginsCompareWithoutAsciiCase) {
    // U+3000 is the ideographic space, so trimming is not limited to ASCII blanks.
    const auto id = add_person(store, "  ann \t", "\u3000Ann Lee ", Role::Editor, pw());
    EXPECT_EQ(find_person(store.book(), id).login, "ann");
    EXPECT_EQ(find_person(store.book(), id).display_name, "Ann Lee");
    // Suspended before the duplicate is tried: a suspended person still holds the login.
    set_person_suspended(store, id, true);
    try {
        add_person(store, " ANN ", "Other", Role::Viewer, pw());
        // Reached only if the duplicate was accepted.
        FAIL();
    } catch (const BookError& e) {
        EXPECT_EQ(e.said()->key, "share.people.loginTaken");
        // The refusal names the login as it was typed, after trimming, and not the stored "ann".
        EXPECT_EQ(e.said()->params.at("login"), "ANN");
    }
    EXPECT_EQ(refusal_key([&] { add_person(store, "émile", "É", Role::Viewer, pw()); }), "ok");
    // Only ASCII letters are folded, so "Émile" and "émile" are two logins and both are accepted.
    EXPECT_EQ(refusal_key([&] { add_person(store, "Émile", "É", Role::Viewer, pw()); }), "ok");
    EXPECT_EQ(refusal_key([&] { add_person(store, " ", "x", Role::Viewer, pw()); }), "share.people.nameRequired");
    // Nobody has id 999, yet the blank name is what gets reported: the name is checked before the
    // person is looked up.
    EXPECT_EQ(refusal_key([&] { rename_person(store, 999, "  "); }), "share.people.nameRequired");
    EXPECT_EQ(refusal_key([&] { rename_person(store, 999, "Z"); }), "share.people.notFound");
    EXPECT_EQ(refusal_key([&] { remove_person(store, 999); }), "share.people.notFound");
}

TEST_F(People, PasswordLengths) {
    struct Row {
        std::string password;
        std::string expected;
    };
    // 8 and 1024 are the first and last accepted lengths, with 7 and 1025 just outside them. Eight
    // spaces pass, so a password is not trimmed.
    for (const Row& row : std::vector<Row>{{"1234567", "share.people.passwordShort"},
                                           {"        ", "ok"},
                                           {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "ok"},
                                           {std::string(1024, 'p'), "ok"},
                                           {std::string(1025, 'p'), "share.people.passwordLong"}})
        EXPECT_EQ(refusal_key([&] { hash_new_password(row.password); }), row.expected) << row.password.size();
    // A long password is refused before any hashing: a thousand refusals take far
    // less than the thousand hashes (half a minute and more) would.
    const std::string too_long(1 << 20, 'p');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) refusal_key([&] { hash_new_password(too_long); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(People, SignInOutcomes) {
    const auto id = add_person(store, "ann", "Ann", Role::Reviewer, pw());
    // Runs the three steps with no change to the book in between; the cases further down pull them
    // apart.
    auto sign_in = [&](std::string_view login, std::string_view password) {
        const SignInTicket ticket = sign_in_ticket(store.book(), login);
        return settle_sign_in(store.book(), ticket, verify_ticket(ticket, password));
    };
    EXPECT_EQ(sign_in("  ANN ", "correct horse"), SignIn::Ok);
    // The login is trimmed and its case ignored, but a leading space in the password makes it a
    // different password.
    EXPECT_EQ(sign_in("ann", " correct horse"), SignIn::WrongPassword);
    EXPECT_EQ(sign_in("bob", "correct horse"), SignIn::UnknownLogin);
    // A password beyond the 1024 limit is an ordinary wrong password at sign-in, not an error.
    EXPECT_EQ(sign_in("ann", std::string(5000, 'x')), SignIn::WrongPassword);
    set_person_suspended(store, id, true);
    // The suspension is told only to someone who gave the right password; the wrong one below gets
    // the usual answer.
    EXPECT_EQ(sign_in("ann", "correct horse"), SignIn::Suspended);
    EXPECT_EQ(sign_in("ann", "wrong one"), SignIn::WrongPassword);
    set_person_suspended(store, id, false);
    // The password changes while the old one is being verified outside the lock.
    const SignInTicket ticket = sign_in_ticket(store.book(), "ann");
    // True here, because the ticket still carries the old hash.
    const bool verified = verify_ticket(ticket, "correct horse");
    set_person_password(store, id, hash_new_password("another password"));
    // Settling looks at the book again, so a password that matched the old hash is refused once
    // the hash has changed.
    EXPECT_EQ(settle_sign_in(store.book(), ticket, verified), SignIn::WrongPassword);
    remove_person(store, id);
    // The person is gone, and even a check passed in as true must not sign them in.
    EXPECT_EQ(settle_sign_in(store.book(), ticket, true), SignIn::WrongPassword);
}

TEST_F(People, AChangeWhoseSaveFailsLeavesTheBookAsItWas) {
    add_person(store, "ann", "Ann", Role::Editor, pw());
    // A copy of the whole book, so the comparison below covers people, computers and the office
    // name together.
    const Book before = store.book();
    // A directory with something in it takes the name of the temporary file, so the store can
    // neither open that name as a file nor rename over it.
    fs::create_directories(scratch.path() / "office" / "office.json.tmp" / "blocker");
    EXPECT_EQ(refusal_key([&] { add_person(store, "bob", "Bob", Role::Editor, pw()); }), "io");
    EXPECT_EQ(refusal_key([&] { add_device(store, "laptop"); }), "io");
    EXPECT_EQ(refusal_key([&] { set_office_name(store, "Office"); }), "io");
    EXPECT_EQ(store.book(), before);
    try {
        set_person_role(store, 1, Role::Viewer);
    } catch (const BookError& e) {
        const CommandError ce = command_error_from_book_error(e);
        EXPECT_EQ(ce.kind, CommandError::Kind::Internal);
        EXPECT_TRUE(ce.message.starts_with("io: ")) << ce.message;
        EXPECT_EQ(ce.said.params.at("detail"), ce.message);
    }
    // A refusal becomes Invalid and keeps its message key, while the failed save above became
    // Internal with the detail in its parameters.
    const CommandError refused = command_error_from_book_error(
        BookError(BookError::Kind::Refused, "no such person", said("share.people.notFound")));
    EXPECT_EQ(refused.kind, CommandError::Kind::Invalid);
    EXPECT_EQ(refused.said.key, "share.people.notFound");
}

TEST_F(People, ComputersAndIdsAndTheStoredFile) {
    EXPECT_EQ(add_person(store, "ann", "ann lee", Role::Editor, pw()), 1);
    const std::string token = add_device(store, "   ");
    // People and computers draw ids from one sequence: ann is 1, this computer 2, al 3, the next
    // computer 4 and al2 5.
    EXPECT_EQ(store.book().devices.back().id, 2);
    EXPECT_EQ(store.book().devices.back().name, "Computer");
    // The book keeps the hash of the token; the token itself is what add_device returns.
    EXPECT_EQ(store.book().devices.back().token_hash, token_hash(token));
    EXPECT_EQ(add_person(store, "al", "Al", Role::Viewer, pw()), 3);
    add_device(store, std::string(100, 'n'));
    // A name of 100 characters is cut to 80 and not refused.
    EXPECT_EQ(store.book().devices.back().name, std::string(80, 'n'));
    add_person(store, "al2", "Al", Role::Viewer, pw());
    ASSERT_TRUE(touch_device(store, token).has_value());
    EXPECT_TRUE(store.book().devices.front().last_seen.has_value());
    revoke_device(store, 2);
    EXPECT_FALSE(touch_device(store, token).has_value());
    // Two computers were added and one revoked, so one row is listed, although both stay in the
    // book.
    EXPECT_EQ(device_rows(store.book()).size(), 1u);
    EXPECT_EQ(refusal_key([&] { revoke_device(store, 77); }), "share.devices.notFound");
    // Revoking by an unknown token passes quietly, whereas an unknown id is refused.
    EXPECT_EQ(refusal_key([&] { revoke_device_by_token(store, "unknown"); }), "ok");
    std::vector<std::string> names;
    std::vector<std::int64_t> ids;
    for (const auto& p : sorted_people(store.book())) {
        names.push_back(p.display_name);
        ids.push_back(p.id);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Al", "Al", "ann lee"}));
    // The two people called "Al" come in order of id, 3 before 5.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 5, 1}));
    // office.json is what Python's json writes, and the revoked computer stays in it.
    const fs::path file = scratch.path() / "office" / "office.json";
    // Loading keeps the keys in file order and the dump writes them back in that order, so a
    // difference in indentation, escaping or separators shows up in the comparison.
    const std::string python = test::sh(
        "python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], "
        "encoding=\"utf-8\")), indent=2, ensure_ascii=False))' " +
        quote(file.string()));
    EXPECT_EQ(test::file_text(file), python);
    EXPECT_NE(python.find("\"revoked\": true"), std::string::npos);
}

TEST_F(People, AHashMadeByTheArgon2ToolSignsIn) {
    const std::string phc =
        test::sh("printf '%s' 'tool made pw' | argon2 somesaltsomesalt -id -t 2 -k 19456 -p 1 -l 32 -e");
    // Takes the first line of the tool's output. The struct is filled directly because
    // hash_new_password would make a hash of its own.
    add_person(store, "tim", "Tim", Role::Editor, HashedPassword{phc.substr(0, phc.find('\n'))});
    const SignInTicket ticket = sign_in_ticket(store.book(), "tim");
    EXPECT_EQ(settle_sign_in(store.book(), ticket, verify_ticket(ticket, "tool made pw")), SignIn::Ok);
    const SignInTicket again = sign_in_ticket(store.book(), "tim");
    EXPECT_EQ(settle_sign_in(store.book(), again, verify_ticket(again, "tool made pw!")), SignIn::WrongPassword);
    // And ours carries the parameters the tool reads.
    EXPECT_TRUE(hash_new_password("eight chars").phc.starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
}

TEST(HostLabel, FromTheComputersName) {
    struct Row {
        std::string name;
        std::string label;
    };
    // "!!!" leaves nothing usable and gets the fallback name. In "Ann's PC" the apostrophe and the
    // space each become a dash, and dashes at the ends are dropped. The cut at 63 is the DNS limit
    // for one label.
    for (const Row& row : std::vector<Row>{{"!!!", "vellumo-host"},
                                           {"Ann's PC", "Ann-s-PC"},
                                           {"-(Büro 2)-", "Büro-2"},
                                           {std::string(70, 'x'), std::string(63, 'x')}})
        EXPECT_EQ(mdns_host_label(row.name), row.label) << row.name;
}

}  // namespace
}  // namespace vellumo::share
