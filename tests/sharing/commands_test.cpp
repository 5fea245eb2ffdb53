// The share_* commands through the real dispatcher: their arguments, answers and
// error records, people, the office's name and library folder, the remembered
// hosts, hosting and pairing over a stand-in network, and the private folder.
#include "sharing/commands.hpp"
#include "command_harness.hpp"
#include "fakes.hpp"
#include "sharing/service.hpp"
#include "tls/stream.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vellumo::sharing {
namespace {

using app::Json;
using testing::FakeNetwork;
using testing::TempDir;

// The order of the members matters: `dir` and `network` are built before `sharing`, which takes
// its folder and its network from them, and `sharing` is released before the folder goes.
struct Office {
    TempDir dir;
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<Sharing> sharing = std::make_shared<Sharing>(dir.path() / "data", network);
    vellumo::testing::CommandHarness h;

    // The table and the context share one Sharing, so a command called by name works on the same
    // state that a test reads through `sharing`.
    Office() {
        register_sharing_commands(h.table);
        h.context.manage(sharing);
    }

    Json ok(const std::string& name, const Json& args = Json::object()) {
        // The expectation is not fatal: an unexpected error is reported with its text and
        // returned, and the test goes on with the error in place of the value.
        app::Reply r = h.call(name, args);
        EXPECT_FALSE(r.is_error()) << name << ": " << r.value.dump();
        return r.value;
    }
    // The error record's key (or the plain text of an argument error).
    Json fail(const std::string& name, const Json& args = Json::object()) {
        app::Reply r = h.call(name, args);
        EXPECT_TRUE(r.is_error()) << name << " answered " << r.value.dump();
        return r.value;
    }
};

// A new command has to be added in two places here: its name in the list and the count at the end.
TEST(ShareCommands, AllNineteenAreInTheTableAsPoolCommands) {
    app::CommandTable table;
    register_sharing_commands(table);
    for (const char* name :
         {"share_status", "share_start", "share_stop", "share_begin_pairing", "share_cancel_pairing",
          "share_add_person", "share_update_person", "share_remove_person", "share_revoke_device",
          "share_set_office_name", "share_set_library", "share_set_versions", "share_disconnect", "share_forget_host",
          "share_execute", "share_nearby", "share_pair", "share_pair_address", "share_connect"}) {
        const auto* c = table.find(name);
        // This must stop the test, since `c` is dereferenced next.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->mode, app::RunMode::Pool) << name;
    }
    // The loop shows that the listed names exist; the count shows that the table holds no other.
    EXPECT_EQ(table.size(), 19u);
}

TEST(ShareCommands, TheFirstStatusOpensTheOfficeAndWritesNothingElse) {
    Office o;
    const Json status = o.ok("share_status");
    // Both sides are compared as dumped text, so the order of the keys counts as well as the
    // values. The computer's name goes through Json to get its quotes and escapes.
    const Json expected = Json::parse(
        R"({"hosting":{"on":false,"address":null,"no_network":false,"fingerprint":null,"pairing":null,
        "connected":[]},"office":{"name":"","server":)" +
        Json(computer_name()).dump() +
        R"(,"people":[],"devices":[],"library":null,"versions":{"kept":20,"bytes":null}},"known_hosts":[],"session":null})");
    EXPECT_EQ(status.dump(), expected.dump());
    EXPECT_TRUE(std::filesystem::is_directory(o.dir / "data" / "office"));
    // The folder `share` is where the paired hosts are kept; asking for the status must not create
    // it.
    EXPECT_FALSE(std::filesystem::exists(o.dir / "data" / "share"));
}

TEST(ShareCommands, ArgumentsOfTheWrongShapeAreRefusedBeforeAnyBody) {
    Office o;
    struct Case {
        const char* command;
        Json args;
        // Text that the error must contain: the argument at fault, in backquotes.
        const char* names;
    } cases[] = {
        {"share_remove_person", {{"id", 1.5}}, "`id`"},
        {"share_remove_person", {{"id", "3"}}, "`id`"},
        {"share_remove_person", Json::parse(R"({"id":9223372036854775808})"), "`id`"},
        {"share_add_person",
         {{"login", "a"}, {"display_name", "A"}, {"role", "editor"}, {"password", "x"}},
         "`displayName`"},
        {"share_add_person", {{"login", "a"}, {"displayName", "A"}, {"role", "Editor"}, {"password", "x"}}, "`role`"},
        {"share_update_person", {{"id", 1}, {"change", {nullptr, nullptr, nullptr}}}, "`change`"},
        {"share_set_library", {{"folder", 5}}, "`folder`"},
        {"share_execute", {{"command", {{"command", "fly"}}}}, "`command`"},
        {"share_pair", {{"host", {{"instance", "x"}}}, {"code", "A"}}, "`host`"},
    };
    // Some cases differ from a good call by very little. 9223372036854775808 is one more than a
    // signed 64-bit id can hold, "Editor" differs from "editor" by its capital, and `display_name`
    // is right inside a `change` but not as an argument. A `change` given as an array needs four
    // entries, so three are refused.
    for (const auto& c : cases) {
        const Json e = o.fail(c.command, c.args);
        // An argument error is a plain string, while an error from a command's body is a record
        // with a key. Reading a record as a string would throw, so the shape is checked first.
        ASSERT_TRUE(e.is_string()) << c.command << " " << e.dump();
        EXPECT_NE(e.get<std::string>().find(c.names), std::string::npos) << e.dump();
    }
    // A negative id reaches the body and names nobody.
    EXPECT_EQ(o.fail("share_remove_person", {{"id", -1}})["key"], "share.people.notFound");
    EXPECT_EQ(o.fail("share_revoke_device", {{"id", -1}})["key"], "share.devices.notFound");
}

TEST(ShareCommands, PeopleAreAddedChangedAndRemoved) {
    Office o;
    // The blanks around the login are cut off before it is stored: "  ann " becomes "ann".
    Json s = o.ok("share_add_person",
                  {{"login", "  ann "}, {"displayName", "bob"}, {"role", "editor"}, {"password", "correct horse"}});
    EXPECT_EQ(s["office"]["people"][0]["login"], "ann");
    // Eight characters are just enough for a password; seven are refused further down.
    o.ok("share_add_person", {{"login", "b"}, {"displayName", "Alice"}, {"role", "viewer"}, {"password", "12345678"}});
    s = o.ok("share_add_person",
             {{"login", "c"}, {"displayName", "alice"}, {"role", "reviewer"}, {"password", "ααααββββ"}});
    std::vector<std::string> names;
    for (const auto& p : s["office"]["people"]) names.push_back(p["display_name"]);
    // The list is ordered by display name, neither by login nor by the order of adding: ann came
    // first but is shown as bob, so she is last.
    EXPECT_EQ(names, (std::vector<std::string>{"Alice", "alice", "bob"}));
    // Index 2 is ann's place for the rest of the test, as long as her display name sorts after
    // both Alices.
    const auto ann = s["office"]["people"][2]["id"].get<std::int64_t>();

    // Logins are compared without regard to case, so ANN collides with ann. The error repeats the
    // login as it was typed.
    Json e = o.fail("share_add_person",
                    {{"login", "ANN"}, {"displayName", "x"}, {"role", "editor"}, {"password", "12345678"}});
    EXPECT_EQ(
        e.dump(),
        R"({"key":"share.people.loginTaken","message":"somebody already signs in as ANN","params":{"login":"ANN"}})");
    e = o.fail("share_add_person", {{"login", "d"}, {"displayName", "D"}, {"role", "editor"}, {"password", "1234567"}});
    EXPECT_EQ(e["key"], "share.people.passwordShort");
    // `count` is the least length allowed, not the length of the refused password.
    EXPECT_EQ(e["params"]["count"], 8);

    // Every field is checked before any is applied: a short password keeps the name.
    e = o.fail("share_update_person",
               {{"id", ann}, {"change", {{"display_name", "Annie"}, {"role", "viewer"}, {"password", "short"}}}});
    EXPECT_EQ(e["key"], "share.people.passwordShort");
    // The refused change also held a valid name and role. That bob is still there shows that
    // nothing was applied halfway.
    s = o.ok("share_status");
    EXPECT_EQ(s["office"]["people"][2]["display_name"], "bob");
    // Nobody has the id 99, yet a blank name is what gets reported: the fields are checked before
    // the person is looked up. The next call has only valid fields and so gets as far as
    // `notFound`.
    EXPECT_EQ(
        o.fail("share_update_person", {{"id", 99}, {"change", {{"display_name", "  "}, {"role", "viewer"}}}})["key"],
        "share.people.nameRequired");
    EXPECT_EQ(o.fail("share_update_person", {{"id", 99}, {"change", {{"password", "long enough"}}}})["key"],
              "share.people.notFound");

    s = o.ok("share_update_person",
             {{"id", ann}, {"change", {{"display_name", " Annie "}, {"role", "viewer"}, {"suspended", true}}}});
    // Annie is still third because case is ignored in the order: alice, then annie. An order by
    // bytes would put Annie at index 1, since capitals come before small letters.
    const Json& annie = s["office"]["people"][2];
    EXPECT_EQ(annie["display_name"], "Annie");
    EXPECT_EQ(annie["role"], "viewer");
    EXPECT_EQ(annie["suspended"], true);

    // An empty change succeeds for any id and still announces a change.
    auto engine = o.sharing->open_host_engine();
    const auto before = engine->news_counter();
    // The array form of a change has one entry for each of its four fields, and null leaves a
    // field as it is.
    o.ok("share_update_person", {{"id", 12345}, {"change", {nullptr, nullptr, nullptr, nullptr}}});
    EXPECT_EQ(engine->news_counter(), before + 1);

    s = o.ok("share_remove_person", {{"id", ann}});
    EXPECT_EQ(s["office"]["people"].size(), 2u);
    // The book on disk has what the status shows, and no password in the clear.
    const auto book = vellumo::testing::read_file(o.dir / "data" / "office" / "office.json");
    EXPECT_EQ(book.find("correct horse"), std::string::npos);
    // An encoded Argon2id hash starts with this marker. The two people who remain still have their
    // hashes in the book.
    EXPECT_NE(book.find("$argon2id$"), std::string::npos);
}

TEST(ShareCommands, TheLibraryFolderIsStoredCanonicalAndTheWholeHomeIsRefused) {
    Office o;
    std::filesystem::create_directories(o.dir / "docs" / "inner");
    // The path takes a detour: docs/inner/../. is docs itself. Only a resolved path can match the
    // expected value below.
    const auto sent = (o.dir / "docs" / "inner" / ".." / ".").string();
    Json s = o.ok("share_set_library", {{"folder", sent}});
    // The expected path is made canonical too, because the temporary folder may itself be reached
    // through a link.
    EXPECT_EQ(s["office"]["library"], std::filesystem::canonical(o.dir / "docs").string());

    // The root contains every home folder, so it is refused like the home itself.
    Json e = o.fail("share_set_library", {{"folder", "/"}});
    EXPECT_EQ(e["key"], "share.library.tooBroad");
    const char* old_home = std::getenv("HOME");
    // The value is copied, since the pointer from getenv may no longer hold once setenv has run.
    const std::string saved = old_home ? old_home : "";
    ::setenv("HOME", (o.dir / "docs").c_str(), 1);
    // HOME is docs for this one call, and the folder is sent as docs/inner/.. so that a comparison
    // of the bare texts would miss it. HOME is put back before the answer is checked.
    e = o.fail("share_set_library", {{"folder", (o.dir / "docs" / "inner" / "..").string()}});
    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(e["key"], "share.library.tooBroad");

    e = o.fail("share_set_library", {{"folder", "no such folder"}});
    EXPECT_EQ(e["key"], "share.library.missing");
    // The error names the folder as it was sent, not a resolved path.
    EXPECT_EQ(e["params"]["folder"], "no such folder");
    // After three refusals the folder set at the start is still in place.
    EXPECT_EQ(o.ok("share_status")["office"]["library"], std::filesystem::canonical(o.dir / "docs").string());

    // Null clears the folder, and so does leaving the argument out. The folder is set again in
    // between, so that the second clearing has something to clear.
    EXPECT_EQ(o.ok("share_set_library", {{"folder", nullptr}})["office"]["library"], nullptr);
    o.ok("share_set_library", {{"folder", sent}});
    EXPECT_EQ(o.ok("share_set_library")["office"]["library"], nullptr);

    // The office's name is trimmed in the same way as the logins.
    s = o.ok("share_set_office_name", {{"name", "  Studio  "}});
    EXPECT_EQ(s["office"]["name"], "Studio");
}

TEST(ShareCommands, TheVersionsKeptAreWrittenToTheBookAndRefusedOutOfRange) {
    Office o;
    const auto book_file = o.dir / "data" / "office" / "office.json";
    Json s = o.ok("share_set_versions", {{"kept", 3}, {"bytes", 5000}});
    EXPECT_EQ(s["office"]["versions"], Json::parse(R"({"kept":3,"bytes":5000})"));
    Json book = Json::parse(vellumo::testing::read_file(book_file));
    // The book keeps the two limits as `versions_kept` and `version_bytes`, while the status
    // groups them as `kept` and `bytes` under `versions`. The file is read right after the answer,
    // so the command must have written it by then.
    EXPECT_EQ(book["versions_kept"], 3);
    EXPECT_EQ(book["version_bytes"], 5000);
    // No byte limit again; the rest of the book is untouched.
    o.ok("share_set_office_name", {{"name", "Studio"}});
    s = o.ok("share_set_versions", {{"kept", 7}, {"bytes", nullptr}});
    EXPECT_EQ(s["office"]["versions"], Json::parse(R"({"kept":7,"bytes":null})"));
    EXPECT_EQ(s["office"]["name"], "Studio");
    book = Json::parse(vellumo::testing::read_file(book_file));
    EXPECT_EQ(book["versions_kept"], 7);
    // "No limit" is written as null.
    EXPECT_EQ(book["version_bytes"], nullptr);
    EXPECT_EQ(book["name"], "Studio");
    // Out of range: refused, and nothing changes.
    for (const Json& args : {Json{{"kept", 0}}, Json{{"kept", 1001}}, Json{{"kept", 2}, {"bytes", 0}}}) {
        // 0 and 1001 lie just outside the range for `kept`. In the third case `kept` is fine and
        // only `bytes` is wrong, which shows that a pair is taken as a whole or not at all.
        const Json e = o.fail("share_set_versions", args);
        EXPECT_EQ(e["key"], "share.host.versionsRange") << args.dump();
        EXPECT_EQ(e["params"]["most"], 1000) << args.dump();
    }
    // `kept` is still 7 and not the 2 of the last refused pair, both in the status and in the file
    // below.
    EXPECT_EQ(o.ok("share_status")["office"]["versions"], Json::parse(R"({"kept":7,"bytes":null})"));
    EXPECT_EQ(Json::parse(vellumo::testing::read_file(book_file))["versions_kept"], 7);
}

TEST(ShareCommands, HostingPairingAndTheOfficesOwnCommandsOverAStandInServer) {
    Office o;
    // The usual port is made to look taken, so starting has to fall back to another.
    o.network->on_start = [](std::uint16_t port) {
        if (port == kSharingPort) throw share::WireError::io("Address already in use");
    };
    // Without hosting there is nothing to pair with, and without hosting or a link there is no
    // office to run a command on.
    EXPECT_EQ(o.fail("share_begin_pairing")["key"], "share.err.notHosting");
    EXPECT_EQ(o.fail("share_execute", {{"command", {{"command", "whoami"}}}})["key"], "share.err.notConnected");

    Json s = o.ok("share_start");
    // The second try is port 0, which asks the system for any free port.
    EXPECT_EQ(o.network->ports_tried, (std::vector<std::uint16_t>{kSharingPort, 0}));
    EXPECT_TRUE(s["hosting"]["on"]);
    EXPECT_EQ(s["hosting"]["fingerprint"], std::string(64, 'a'));
    if (!s["hosting"]["address"].is_null()) {
        EXPECT_TRUE(s["hosting"]["address"].get<std::string>().ends_with(":40000"));
    }
    EXPECT_EQ(s["hosting"]["connected"][0]["person"], "Ann");
    EXPECT_EQ(s["hosting"]["pairing"], nullptr);
    // Starting while already hosting succeeds and changes nothing: the count stays at 2, so no
    // port was tried again.
    o.ok("share_start");
    EXPECT_EQ(o.network->ports_tried.size(), 2u);

    s = o.ok("share_begin_pairing");
    EXPECT_EQ(s["hosting"]["pairing"]["code"], "ABCD-EFGH");
    EXPECT_EQ(s["hosting"]["pairing"]["seconds_left"], 299);
    // Cancelling twice is allowed as long as the office is hosting. After the stop below, the same
    // command fails.
    o.ok("share_cancel_pairing");
    EXPECT_EQ(o.ok("share_cancel_pairing")["hosting"]["pairing"], nullptr);

    // While hosting, this window's commands run on its own office as the host.
    const Json who = o.ok("share_execute", {{"command", {{"command", "whoami"}}}});
    EXPECT_EQ(who["response"], "whoami");
    // The host acts as user 0 with `is_host` set, without having been added to the people.
    EXPECT_EQ(who["args"]["user_id"], 0);
    EXPECT_EQ(who["args"]["is_host"], true);
    // Shown to the others by the person's name (their holds, saves), not the computer's.
    EXPECT_EQ(who["args"]["display_name"], host_person_name());
    // The command did reach the office: the error is about the library folder, which has not been
    // set.
    EXPECT_EQ(o.fail("share_execute", {{"command", {{"command", "list_documents"}}}})["key"], "share.library.none");
    // No host was ever paired here, yet the answer is not `notPaired`: hosting is checked before
    // the fingerprint is looked up.
    EXPECT_EQ(o.fail("share_connect", {{"fingerprint", "x"}, {"login", "a"}, {"password", "b"}})["key"],
              "share.err.hostingHere");

    s = o.ok("share_stop");
    EXPECT_FALSE(s["hosting"]["on"]);
    EXPECT_EQ(o.fail("share_cancel_pairing")["key"], "share.err.notHosting");
    // Stopping when nothing is hosted succeeds, so a caller need not ask for the state first.
    o.ok("share_stop");
}

TEST(ShareCommands, AWorkerThatFailsAnswersTheInternalError) {
    Office o;
    // This is not a WireError but an ordinary exception. It has to come back as an error record
    // with its own text as the message, rather than escape from the dispatcher.
    o.network->on_start = [](std::uint16_t) { throw std::runtime_error("the listener thread could not start"); };
    EXPECT_EQ(o.fail("share_start").dump(),
              R"({"key":"share.err.internal","message":"the listener thread could not start","params":{}})");
    // A start that failed leaves nothing half on.
    EXPECT_FALSE(o.ok("share_status")["hosting"]["on"]);
}

TEST(ShareCommands, PairingRemembersTheHostAndRetiresTheRegistrationOfThePresentedFingerprint) {
    Office o;
    // Neither address can be used: the first has a name in place of a number and the second lacks
    // its closing bracket. With none left to try, pairing ends before any host is asked.
    EXPECT_EQ(o.fail("share_pair", {{"host",
                                     {{"instance", "x"},
                                      {"office", ""},
                                      {"server", ""},
                                      {"fingerprint", ""},
                                      {"protocol", 1},
                                      {"addresses", {"hostname:7374", "[fe80::1:7374"}}}},
                                    {"code", "A"}})["key"],
              "share.err.noAddress");
    Json h = o.ok("share_pair_address", {{"address", " 127.0.0.1 "}, {"code", "abcd-efgh"}});
    EXPECT_EQ(h.dump(), R"({"office":"Office","server":"hostbox","fingerprint":")" + std::string(64, 'b') +
                            R"(","address":"127.0.0.1:7374"})");
    // The first pairing has no earlier registration to replace.
    EXPECT_FALSE(o.network->replaced_seen);
    // By address the record names no fingerprint: the earlier pairing is still
    // found by the one the host presents.
    o.ok("share_pair_address", {{"address", "[::1]:9000"}, {"code", "abcd-efgh"}});
    // The token from the first pairing is handed over with the second, so that the host can retire
    // that registration.
    EXPECT_EQ(o.network->replaced_seen, "token-1");
    Json s = o.ok("share_status");
    // The same fingerprint means the same host: the second pairing replaces the entry and its
    // address instead of adding another. The size must hold before index 0 is read.
    ASSERT_EQ(s["known_hosts"].size(), 1u);
    EXPECT_EQ(s["known_hosts"][0]["address"], "[::1]:9000");
    const auto file = vellumo::testing::read_file(o.dir / "data" / "share" / "paired.json");
    EXPECT_EQ(file.find("token-2"), std::string::npos);  // kept protected

    // Fingerprints are compared exactly: 64 capital B's do not match the remembered 64 small b's.
    EXPECT_EQ(
        o.fail("share_connect", {{"fingerprint", std::string(64, 'B')}, {"login", "a"}, {"password", "b"}})["key"],
        "share.err.notPaired");
    s = o.ok("share_forget_host", {{"fingerprint", std::string(64, 'b')}});
    EXPECT_EQ(s["known_hosts"], Json::array());
}

TEST(ShareCommands, ConnectingTriesTheRememberedAddressThenLooksForTheHost) {
    Office o;
    const std::string print(64, 'b');
    o.ok("share_pair_address", {{"address", "192.0.2.1"}, {"code", "abcd-efgh"}});
    // A wrong password at the remembered address is answered at once.
    o.network->on_sign_in = [](const std::vector<std::string>&) -> Network::SignedIn {
        throw share::WireError::refused("wrong sign-in name or password", share::said("share.signIn.wrong"));
    };
    EXPECT_EQ(o.fail("share_connect", {{"fingerprint", print}, {"login", "a"}, {"password", "b"}})["key"],
              "share.signIn.wrong");
    // The host did answer, so looking for it elsewhere would not help.
    EXPECT_EQ(o.network->browses, 0);
    // Another key at the remembered address is named as such, and nothing more is
    // tried; a silent address (refused in time, or a host that accepts and then says
    // nothing) is told as silent whatever the search finds or fails.
    struct Case {
        // What signing in at the remembered address throws.
        share::WireError at_address;
        // What the search throws. Without a value the search works but finds no office, since none
        // has been set up yet.
        std::optional<share::WireError> search;
        std::string key;
        int browses;
    };
    // This refusal already carries the address, as the handshake error in the last case does not.
    const auto no_answer = share::WireError::refused(
        "no answer", share::said_with_str(share::said("share.err.noAnswer"), "address", "192.0.2.1:7374"));
    const std::vector<Case> cases{
        {share::WireError::tls(std::string(share::kPinRefusal)), std::nullopt, "share.err.identityChanged", 0},
        {no_answer, share::WireError::refused("no search", share::said("share.err.searchUnavailable")),
         "share.err.noAnswer", 1},
        {no_answer, std::nullopt, "share.err.noAnswer", 1},
        {share::WireError::io("the TLS handshake timed out"),
         share::WireError::refused("no search", share::said("share.err.searchUnavailable")), "share.err.noAnswer", 1},
    };
    for (const Case& c : cases) {
        o.network->browses = 0;
        o.network->browse_error = c.search;
        // The hook refers to `c`, which ends with its round. It is replaced before the next
        // sign-in, both in the loop and after it.
        o.network->on_sign_in = [&](const std::vector<std::string>&) -> Network::SignedIn { throw c.at_address; };
        const Json e = o.fail("share_connect", {{"fingerprint", print}, {"login", "a"}, {"password", "b"}});
        EXPECT_EQ(e["key"], c.key) << share::fmt_wire_error(c.at_address);
        // The TLS and timeout errors are built without an address, yet the answer has to name the
        // one that was tried.
        EXPECT_EQ(e["params"]["address"], "192.0.2.1:7374") << share::fmt_wire_error(c.at_address);
        EXPECT_EQ(o.network->browses, c.browses) << share::fmt_wire_error(c.at_address);
    }
    o.network->browse_error.reset();
    o.network->browses = 0;
    // An address that no longer answers: the browse finds the host elsewhere.
    o.network->on_sign_in = [&](const std::vector<std::string>& addresses) -> Network::SignedIn {
        // Only the remembered address is silent; a sign-in at any other one goes through.
        if (addresses.front() == "192.0.2.1:7374")
            throw share::WireError::refused("no answer", share::said("share.err.noAnswer"));
        o.network->on_sign_in = nullptr;
        return o.network->sign_in(addresses, {}, "", "");
    };
    // The office found has the remembered fingerprint but another address, and that is how the
    // search can tell it is the same host.
    o.network->offices = {FoundOffice{"Office", "Office", "hostbox", print, 1, {"198.51.100.7:7374"}}};
    const Json session = o.ok("share_connect", {{"fingerprint", print}, {"login", "ann"}, {"password", "pw"}});
    EXPECT_EQ(session.dump(), R"({"office":"Office","server":"hostbox","fingerprint":")" + print +
                                  R"(","signed_in_as":"Ann","role":"editor","address":"198.51.100.7:7374"})");
    EXPECT_EQ(o.network->browses, 1);
    Json s = o.ok("share_status");
    // The address that worked replaces the remembered one, so the next connection starts there.
    EXPECT_EQ(s["known_hosts"][0]["address"], "198.51.100.7:7374");
    EXPECT_EQ(s["session"]["office"], "Office");
    // This is the counterpart of `hostingHere`: while a session is open, this computer cannot
    // start to host.
    EXPECT_EQ(o.fail("share_start")["key"], "share.err.connectedElsewhere");

    const auto generation = o.sharing->generation()->load();
    s = o.ok("share_disconnect");
    EXPECT_EQ(s["session"], nullptr);
    o.ok("share_disconnect");
    // Each disconnect raises the generation, even the second one, which had no session to end.
    EXPECT_EQ(o.sharing->generation()->load(), generation + 2);
}

TEST(ShareCommands, ErrorsKeepTheirLibrarysKeysAndValues) {
    // The first number is the host's protocol and the second our own, as `theirs` and `ours` show.
    const auto e = share_error_from_wire(share::WireError::mismatch(2, 1));
    EXPECT_EQ(
        e.to_json().dump(),
        R"({"key":"share.err.protocol","message":"the host speaks protocol 2, this copy of Vellumo speaks 1 — update both to the same version","params":{"ours":1,"theirs":2}})");
    // Without values `params` is an empty object, not null, so a reader can always look into it.
    EXPECT_EQ(share_error_new("share.err.notHosting", "this computer is not sharing").to_json().dump(),
              R"({"key":"share.err.notHosting","message":"this computer is not sharing","params":{}})");
    const auto io = share_error_from_wire(share::WireError::io("Connection refused"));
    EXPECT_EQ(io.key(), "share.err.connection");
    // The text of an input or output error is handed on twice: as the message and as the `detail`
    // value.
    EXPECT_EQ(io.params()["detail"], io.message());
    const auto busy = share_error_from_command(share::checkout_busy_error("Ann"));
    EXPECT_EQ(busy.params().dump(), R"({"name":"Ann"})");
}

TEST(ShareCommands, WithNoNetworkTheHostShowsTheLoopbackAddress) {
    // A child in a network namespace of its own, with loopback alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on every path, so it neither runs the remaining tests nor flushes
    // the output buffers it inherited.
    if (child == 0) {
        // Creating a network namespace needs rights that the test may not have. The exit code 77
        // tells the parent to skip rather than fail.
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        // In a new namespace even the loopback interface is down until it is brought up.
        if (std::system("ip link set lo up") != 0) ::_exit(3);
        const auto [address, none] = hosting_address(7374);
        ::_exit(address == "127.0.0.1:7374" && none ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so this is settled first. After that, 1 means a
    // wrong address and 3 that the loopback could not be brought up.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the loopback address, and no network found";
}

TEST(SharingFolders, TheFallbackIsAPrivateFolderOfThisUser) {
    TempDir d;
    const auto runtime = d / "run";
    std::filesystem::create_directories(runtime);
    // With a runtime folder the temporary one is not needed; it does not even exist yet.
    EXPECT_EQ(private_fallback_dir(runtime, d / "tmp"), runtime / "vellumo");
    struct stat st {};
    // lstat does not follow links, so a link here would show up as a link.
    ASSERT_EQ(::lstat((runtime / "vellumo").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type: the folder is open to its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Without a runtime folder: "vellumo-{uid}" in the temporary folder, never a
    // link that someone else planted there.
    std::filesystem::create_directories(d / "tmp");
    const auto mine = d / "tmp" / ("vellumo-" + std::to_string(::geteuid()));
    std::filesystem::create_directories(d / "elsewhere");
    std::filesystem::create_directory_symlink(d / "elsewhere", mine);
    // The link leads to a real folder of the same user and is refused all the same, because it is
    // a link.
    EXPECT_THROW(private_fallback_dir(std::nullopt, d / "tmp"), std::runtime_error);
    std::filesystem::remove(mine);
    std::filesystem::create_directories(mine);
    // A real folder with wide permissions is not refused: it is narrowed from 0777 to 0700 and
    // used.
    std::filesystem::permissions(mine, std::filesystem::perms::all);
    EXPECT_EQ(private_fallback_dir(std::nullopt, d / "tmp"), mine);
    ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SharingFolders, TheComputersNameIsDecodedLossily) {
    EXPECT_EQ(computer_name_from(""), "This computer");
    EXPECT_EQ(computer_name_from("studio-1"), "studio-1");
    // The literal is split because "\xffb" would be read as one long hex escape. The byte 0xff
    // cannot occur in UTF-8 and becomes U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(computer_name_from("a\xff"
                                 "b"),
              "a\xEF\xBF\xBD"
              "b");
    // Valid UTF-8 beyond ASCII stays as it is.
    EXPECT_EQ(computer_name_from("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_FALSE(computer_name().empty());
}

TEST(SharingFolders, TheHostsPersonIsTheAccountsFullName) {
    // getent's line for this account: login:x:uid:gid:full name,room,…:home:shell
    std::array<char, 4096> line{};
    FILE* p = ::popen(("getent passwd " + std::to_string(::getuid())).c_str(), "r");
    ASSERT_NE(p, nullptr);
    // The result is kept and checked after pclose, so that a failed assertion does not leave the
    // pipe open.
    const bool read = std::fgets(line.data(), line.size(), p) != nullptr;
    ::pclose(p);
    ASSERT_TRUE(read);
    std::vector<std::string> fields;
    std::string field;
    // Empty fields are kept, so the positions stay right: field 0 is the login and field 4 the
    // full name. The last field has no colon after it and is added behind the loop.
    for (const char* c = line.data(); *c && *c != '\n'; ++c) {
        if (*c == ':') {
            fields.push_back(field);
            field.clear();
        } else {
            field += *c;
        }
    }
    fields.push_back(field);
    ASSERT_GE(fields.size(), 5u);
    // "Jo,Room 1" gives "Jo". Without a comma find returns npos, and the whole field is taken.
    std::string full = fields[4].substr(0, fields[4].find(','));
    // An account without a full name is shown by its login.
    if (full.empty()) full = fields[0];
    EXPECT_EQ(host_person_name(), full);
}

TEST(SharingFolders, SocketAddressesAreReadWithoutLookingUpNames) {
    EXPECT_EQ(parse_socket_address("192.0.2.1:7374"), "192.0.2.1:7374");
    EXPECT_EQ(parse_socket_address("[::1]:80"), "[::1]:80");
    EXPECT_EQ(parse_socket_address("localhost:80"), std::nullopt);
    // An IPv6 address needs its brackets; otherwise the port cannot be told from the last group.
    EXPECT_EQ(parse_socket_address("::1:80"), std::nullopt);
    // A port ends at 65535.
    EXPECT_EQ(parse_socket_address("192.0.2.1:99999"), std::nullopt);
    // The port is required here. It is `host_from_address` that adds 7374 when none is given, as
    // below.
    EXPECT_EQ(parse_socket_address("192.0.2.1"), std::nullopt);
    const auto h = host_from_address("  192.0.2.1 ");
    EXPECT_EQ(h.instance, "192.0.2.1:7374");
    EXPECT_EQ(h.addresses, std::vector<std::string>{"192.0.2.1:7374"});
    // A name is not an error at this point: it gives a host without addresses, which pairing then
    // refuses as `share.err.noAddress`.
    EXPECT_TRUE(host_from_address("no-such-name.invalid").addresses.empty());
}

}  // namespace
}  // namespace vellumo::sharing
