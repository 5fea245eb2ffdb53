/*
 * Checks the store that keeps copies of open documents for recovery after a crash, first directly
 * and then through its commands. Each Session owns one folder under a root, with a held lock, a
 * heartbeat, and a .pdf and .json per document. A later session lists what ended sessions left
 * behind, and a scan removes abandoned folders that hold no copy. The lock decides whether a
 * session is alive, and the heartbeat counts only where there is no lock file. The command tests
 * share one process-wide session, which must be started before use and ended after each test.
 */
#include "recovery/recovery_store.hpp"

#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

using namespace vellumo;
using namespace vellumo::testing;
using namespace std::chrono_literals;
using app::Json;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link would report its own mode and not its target's. If the call fails the
// zeroed struct gives 0, which matches none of the modes expected here.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 0777;
}

// util-linux flock holding a file's lock from another process.
class OutsideLock {
public:
    // Returns once the lock is seen as held, or after about two seconds. The time passed as 0 does
    // not matter, because the lock file exists and so the heartbeat is not consulted. By the time
    // the lock is held the child has also moved to its own process group, which the destructor
    // kills as a whole.
    explicit OutsideLock(const fs::path& file) : file_(file) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // flock's own child (sleep) inherits the lock: end both together
            ::execlp("flock", "flock", file.c_str(), "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until the lock is taken.
        for (int i = 0; i < 200 && !recovery::session_is_alive(file.parent_path(), 0); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~OutsideLock() {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // flock's child holds the lock too and ends a moment later.
        for (int i = 0; i < 300 && recovery::session_is_alive(file_.parent_path(), 0); ++i)
            std::this_thread::sleep_for(10ms);
    }

private:
    // Kept so the destructor can find the session folder and wait until its lock is really free.
    fs::path file_;
    pid_t pid_;
};

// A session folder as a run that ended by force leaves it.
fs::path abandoned_session(const fs::path& root, const std::string& id,
                           std::vector<std::pair<std::string, std::string>> files) {
    // Also creates the root when it is missing. The lock file is there but nobody holds it, which
    // is what marks the session as ended.
    fs::create_directories(root / id);
    write_file(root / id / "lock", "");
    for (auto& [name, content] : files) write_file(root / id / name, content);
    return root / id;
}

// Only names the recovery root inside the temporary folder; creating it is left to the session or
// to abandoned_session.
struct Store : ::testing::Test {
    TempDir dir;
    fs::path root() const { return dir / "recovery"; }
};

}  // namespace

TEST(RecoveryIds, FollowTheIdRule) {
    EXPECT_TRUE(recovery::valid_recovery_id(std::string(64, 'a')));
    EXPECT_TRUE(recovery::valid_recovery_id("Doc-1-ABC-9"));
    // An id becomes a file or folder name, so dots, both slashes and non-ASCII letters are out,
    // and so are the empty id and one longer than 64 characters.
    for (const std::string& bad :
         {std::string(65, 'a'), std::string(), std::string("a.b"), std::string("a/b"), std::string("a\\b"),
          std::string("a_b"), std::string("caf\xC3\xA9"), std::string("..")})
        EXPECT_FALSE(recovery::valid_recovery_id(bad)) << bad;
}

// The last two cases sit on either side of the 64-bit limit: the largest value is read, and one
// more gives no value instead of wrapping to 0.
TEST(RecoveryHeartbeat, ReadsDigitsWithSpaceAndAPlus) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {{"1700000000", 1700000000},
                 {"  42\n", 42},
                 {"+7", 7},
                 {"-7", std::nullopt},
                 {"", std::nullopt},
                 {"+", std::nullopt},
                 {"12a3", std::nullopt},
                 {"18446744073709551615", UINT64_MAX},
                 {"18446744073709551616", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(recovery::parse_heartbeat(c.text), c.value) << c.text;
}

TEST_F(Store, ALockHeldOutsideKeepsAStaleSessionAliveAndAFreeLockDoesNot) {
    // A beat of 5 is five seconds after the 1970 epoch, so by the heartbeat alone this session
    // would be long dead.
    const auto folder = abandoned_session(root(), "held", {{"heartbeat", "5"}});
    EXPECT_FALSE(recovery::session_is_alive(folder, recovery::now_seconds()));
    {
        OutsideLock lock(folder / "lock");
        EXPECT_TRUE(recovery::session_is_alive(folder, recovery::now_seconds())) << "hours-old heartbeat, lock held";
    }
    write_file(folder / "heartbeat", std::to_string(recovery::now_seconds()));
    EXPECT_FALSE(recovery::session_is_alive(folder, recovery::now_seconds())) << "fresh heartbeat, lock free";
}

TEST_F(Store, WithoutALockTheHeartbeatDecides) {
    const auto folder = abandoned_session(root(), "old", {});
    fs::remove(folder / "lock");
    // A fixed time makes the limit exact: 999911 is 89 seconds old and alive, 999910 is 90 seconds
    // old and dead. A beat from the future, 1000500, counts as alive, so the age must not be taken
    // by an unsigned subtraction that wraps.
    const std::uint64_t now = 1'000'000;
    struct Case {
        const char* beat;
        bool alive;
    } cases[] = {{"999911", true},   {"999910", false}, {" 999990\r\n", true}, {"1000500", true},
                 {"-999990", false}, {"", false},       {"99999x", false}};
    for (const auto& c : cases) {
        write_file(folder / "heartbeat", c.beat);
        EXPECT_EQ(recovery::session_is_alive(folder, now), c.alive) << c.beat;
    }
    fs::remove(folder / "heartbeat");
    EXPECT_FALSE(recovery::session_is_alive(folder, now));
}

TEST_F(Store, ASessionIsPrivateLockedAndBeating) {
    // A 50 ms beat, so the short sleeps below cover several of them.
    recovery::Session s(root(), 50ms);
    EXPECT_EQ(s.id().size(), 36u);
    // Character 14 of a UUID's text is its version digit, and 4 marks a random one.
    EXPECT_EQ(s.id()[14], '4');
    EXPECT_TRUE(s.holds_lock());
    EXPECT_EQ(mode_of(root()), 0700u);
    EXPECT_EQ(mode_of(s.folder()), 0700u);
    EXPECT_TRUE(recovery::session_is_alive(s.folder(), recovery::now_seconds()));

    s.write_data("doc-1", app::Bytes{1, 2, 3});
    s.write_state("doc-1", R"({"name":"a.pdf","path":"/x/a.pdf","savedAt":5})");
    EXPECT_EQ(read_file(s.folder() / "doc-1.pdf"), std::string("\x01\x02\x03"));
    EXPECT_EQ(mode_of(s.folder() / "doc-1.pdf"), 0600u);
    EXPECT_EQ(mode_of(s.folder() / "doc-1.json"), 0600u);
    EXPECT_EQ(mode_of(s.folder() / "heartbeat"), 0600u);
    // The beat may be half-way through its atomic replacement while the folder is listed.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(s.folder()))
        if (e.path().filename() != "heartbeat.tmp") names.insert(e.path().filename());
    // The exact set also shows that the document writes leave no temporary files behind.
    EXPECT_EQ(names, (std::set<std::string>{"lock", "heartbeat", "doc-1.pdf", "doc-1.json"}));

    // The heartbeat thread rewrites the beat and recreates a folder that went missing.
    // (It may write its beat while the folder is being emptied: try again then.)
    for (int tries = 0;; ++tries) {
        std::error_code ec;
        fs::remove_all(s.folder(), ec);
        if (!ec || tries == 20) break;
    }
    // About six beats, enough for the thread to notice the missing folder and make it again.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(fs::exists(s.folder() / "heartbeat"));

    // At exit the heartbeat stops before the folder goes, so nothing comes back.
    s.close_and_remove();
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(fs::exists(s.folder()));
    // A late write must fail and not bring the folder back, or a clean exit would leave something
    // to recover.
    EXPECT_THROW(s.write_state("doc-1", "{}"), app::CommandError);
    EXPECT_FALSE(fs::exists(s.folder()));
}

// The bytes and the state of one document are written through temporary files
// of their own, so writing both at once never puts one into the other's file.
TEST_F(Store, BytesAndStateOfOneDocumentWrittenAtOnceStayApart) {
    recovery::Session s(root());
    // The bytes are far longer than the state and share no content with it, so a mix-up would show
    // in either file. Forty rounds on each thread give the writes many chances to overlap.
    const app::Bytes pdf(200000, '%');
    const std::string state = R"({"name":"a.pdf","savedAt":1})";
    std::thread bytes([&] {
        for (int i = 0; i < 40; ++i) s.write_data("doc", pdf);
    });
    std::thread text([&] {
        for (int i = 0; i < 40; ++i) s.write_state("doc", state);
    });
    bytes.join();
    text.join();
    EXPECT_EQ(read_file(s.folder() / "doc.pdf"), std::string(pdf.begin(), pdf.end()));
    EXPECT_EQ(read_file(s.folder() / "doc.json"), state);
}

TEST_F(Store, AnEndedRunsCopiesAreListedNewestFirst) {
    std::string first_id;
    {
        recovery::Session crashed(root());
        first_id = crashed.id();
        crashed.write_data("a", app::Bytes{1});
        crashed.write_state("a", R"({"name":"A.pdf","path":"/d/A.pdf","savedAt":100})");
        crashed.write_data("b", app::Bytes{2});
        // Fields of the wrong type fall back one by one and do not hide the copy: the text date
        // becomes 0, the numeric path becomes none, and the missing name becomes "Untitled.pdf".
        crashed.write_state("b", R"({"savedAt":"yesterday","path":7})");
        crashed.write_data("c", app::Bytes{3});
        // An empty name is still a string, so it is kept as it is and not replaced by the default.
        crashed.write_state("c", R"({"name":"","savedAt":300.5,"path":null})");
        crashed.write_data("d", app::Bytes{4});
        crashed.write_state("d", R"({"name":"D.pdf","savedAt":100} trailing)");
        crashed.write_state("e", R"({"name":"no bytes"})");
        crashed.write_data("f", app::Bytes{6});
        // Valid JSON but not an object, so the copy is still listed, with every field at its
        // default. Compare d, whose trailing text makes the whole state unreadable.
        crashed.write_state("f", R"([1,2])");
        crashed.write_data("g", app::Bytes{7});
        crashed.write_state("g", R"({"name":"G.pdf","savedAt":100})");
        // Leaving without close_and_remove is how a crash looks: the lock is released, the folder stays.
    }
    recovery::Session next(root());
    const auto list = next.list();
    std::vector<std::string> order;
    for (const auto& e : list) order.push_back(e.doc_id);
    // a and g share saved_at 100 and keep the order they were found in.
    ASSERT_EQ(list.size(), 5u) << "d (not JSON) and e (no bytes) are left out";
    EXPECT_EQ(list[0].doc_id, "c");
    EXPECT_EQ(list[0].name, "");
    EXPECT_EQ(list[0].path, std::nullopt);
    EXPECT_EQ(list[0].saved_at, 300.5);
    // Compared as sets because the order in which a directory lists its entries is not fixed. By
    // time the list runs 300.5, then 100 twice, then 0 twice.
    EXPECT_EQ(std::set<std::string>({order[1], order[2]}), (std::set<std::string>{"a", "g"}));
    EXPECT_EQ(std::set<std::string>({order[3], order[4]}), (std::set<std::string>{"b", "f"}));
    for (const auto& e : list) {
        EXPECT_EQ(e.session, first_id);
        if (e.doc_id == "a") {
            EXPECT_EQ(e.path, "/d/A.pdf");
        }
        if (e.doc_id == "b" || e.doc_id == "f") {
            EXPECT_EQ(e.name, "Untitled.pdf");
            EXPECT_EQ(e.saved_at, 0);
            EXPECT_EQ(e.path, std::nullopt);
        }
    }
    EXPECT_TRUE(fs::exists(root() / first_id / "e.json")) << "a state without bytes is not removed";
    EXPECT_EQ(next.read_data(first_id, "a"), app::Bytes{1});
    // The state comes back as the exact text written, not parsed and printed again.
    EXPECT_EQ(next.read_state(first_id, "a"), R"({"name":"A.pdf","path":"/d/A.pdf","savedAt":100})");
}

TEST_F(Store, AbandonedFoldersWithoutCopiesGoAndLinksAreNeverFollowed) {
    recovery::Session mine(root());
    // Has a state but no bytes, so there is nothing to recover and the folder may go.
    abandoned_session(root(), "empty-one", {{"heartbeat", "1"}, {"x.json", "{}"}});
    abandoned_session(root(), "with-copy", {{"heartbeat", "1"}, {"x.pdf", "%PDF"}, {"x.json", "{}"}});
    // Its heartbeat is as old as the others' and it holds no copy, so only the lock taken below
    // keeps the scan from removing it.
    const auto live = abandoned_session(root(), "live", {{"heartbeat", "1"}});
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    write_file(outside / "precious.txt", "keep me");
    fs::create_symlink(outside, root() / "link-out");

    OutsideLock lock(live / "lock");
    mine.scan();
    EXPECT_FALSE(fs::exists(root() / "empty-one"));
    EXPECT_TRUE(fs::exists(root() / "with-copy" / "x.pdf"));
    EXPECT_TRUE(fs::exists(live / "lock")) << "a live run's folder stays";
    EXPECT_TRUE(fs::exists(mine.folder() / "lock"));
    // The link itself is removed from the root, while the folder it points to keeps its contents.
    EXPECT_FALSE(fs::is_symlink(root() / "link-out"));
    EXPECT_EQ(read_file(outside / "precious.txt"), "keep me") << "removal never follows a link out of the root";

    EXPECT_THROW(mine.read_data("live", "x"), app::CommandError);
    try {
        mine.discard("live", "x");
        ADD_FAILURE() << "discarding a live run's copy must be refused";
    } catch (const app::CommandError& e) {
        // No copy named x exists there, yet the refusal is about the open window: a live session
        // is protected whichever document is asked for.
        EXPECT_STREQ(e.what(), "This recovery copy belongs to a window that is still open");
    }
    EXPECT_TRUE(fs::exists(live));

    // Discarding the last copy of an abandoned session removes its folder.
    mine.discard("with-copy", "x");
    EXPECT_FALSE(fs::exists(root() / "with-copy"));
    // Discarding is repeatable, so a caller need not know whether the copy or its folder still
    // exists.
    mine.discard("with-copy", "x");  // already gone: no error
}

// A recovery root that is a link is refused whole: nothing in the folder it
// names is removed, listed or written.
TEST_F(Store, ARootThatIsALinkIsRefused) {
    const auto elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere / "notes");
    write_file(elsewhere / "notes" / "todo.txt", "keep me");
    write_file(elsewhere / "letter.txt", "keep me too");
    fs::create_symlink(elsewhere, dir / "linked-root");

    // Construction does not throw on a refused root. The session exists but lists nothing, and its
    // writes fail.
    recovery::Session s(dir / "linked-root");
    EXPECT_TRUE(s.list().empty());
    EXPECT_THROW(s.write_data("doc-1", app::Bytes{'%'}), app::CommandError);
    s.close_and_remove();
    EXPECT_EQ(read_file(elsewhere / "notes" / "todo.txt"), "keep me");
    EXPECT_EQ(read_file(elsewhere / "letter.txt"), "keep me too");
    // Still just notes and letter.txt: no session folder was made through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 2);
}

// A hard link planted at a temporary name is removed, never written through.
TEST_F(Store, APlantedTemporaryFileIsNotWrittenThrough) {
    recovery::Session s(root());
    const auto victim = dir / "victim.txt";
    write_file(victim, "untouched");
    // doc-1.pdf.tmp is the temporary name for this document's bytes. Opening the existing file for
    // writing would change the victim too, since both names share one inode.
    ASSERT_EQ(::link(victim.c_str(), (s.folder() / "doc-1.pdf.tmp").c_str()), 0);
    s.write_data("doc-1", app::Bytes{'%', 'P', 'D', 'F'});
    EXPECT_EQ(read_file(victim), "untouched");
    EXPECT_EQ(read_file(s.folder() / "doc-1.pdf"), "%PDF");
}

// The commands, through the dispatcher, on this process's session.
struct Commands : Store {
    // Declared before the harness, which is built from it; members are initialised in declaration
    // order.
    app::NoWindowHost host;
    CommandHarness h{host};
    Commands() { recovery::register_recovery_commands(h.table); }
    // The session belongs to the process, not to the fixture, so one left running would leak into
    // the next test. This runs before the base's temporary folder is destroyed, so the session can
    // still clean up inside it.
    ~Commands() override { recovery::end_recovery_session(); }
};

TEST_F(Commands, WithoutASessionOnlyTheListAnswers) {
    // Having nothing to offer is a normal answer for the list, so it gives an empty array where
    // the other commands give an error text.
    EXPECT_EQ(h.call("recovery_list").value, Json::array());
    const std::string na = "Recovery is not available";
    EXPECT_EQ(h.call("recovery_read_state", {{"session", "a"}, {"docId", "b"}}).value, na);
    EXPECT_EQ(h.call("recovery_read_data", {{"session", "a"}, {"docId", "b"}}).value, na);
    EXPECT_EQ(h.call("recovery_write_state", {{"docId", "b"}, {"state", "{}"}}).value, na);
    EXPECT_EQ(h.call("recovery_write_data", {{"docId", "b"}, {"data", "AA=="}}).value, na);
    EXPECT_EQ(h.call("recovery_remove", {{"docId", "b"}}).value, na);
    EXPECT_EQ(h.call("recovery_discard", {{"session", "a"}, {"docId", "b"}}).value, na);
}

TEST_F(Commands, WriteReadAndRemoveThroughTheCommands) {
    recovery::start_recovery_session(root());
    const auto session = recovery::current_session();
    EXPECT_EQ(h.call("recovery_list").value, Json::array());
    // White space around the base64 is accepted. JVBERg== decodes to the four bytes 25 50 44 46,
    // "%PDF".
    EXPECT_EQ(h.call("recovery_write_data", {{"docId", "doc"}, {"data", " \n JVBERg==\r\n"}}).value, nullptr);
    EXPECT_EQ(h.call("recovery_write_state", {{"docId", "doc"}, {"state", "{\"name\":\"x\"}"}}).value, nullptr);
    EXPECT_EQ(read_file(session->folder() / "doc.pdf"), "%PDF");
    // The same text without its padding is refused. Only the start of the message is checked,
    // since the reason after it comes from the decoder.
    const std::string bad = h.call("recovery_write_data", {{"docId", "doc"}, {"data", "JVBERg"}}).value;
    EXPECT_EQ(bad.rfind("Failed to decode data: ", 0), 0u) << bad;
    // Empty data is valid base64, so the dot in the id is the only thing wrong here.
    EXPECT_EQ(h.call("recovery_write_data", {{"docId", "a.b"}, {"data", ""}}).value, "Invalid recovery id");
    EXPECT_EQ(h.call("recovery_read_data", {{"session", "x/y"}, {"docId", "doc"}}).value, "Invalid recovery id");

    // This run's own copies are not offered, but may be read back.
    EXPECT_EQ(h.call("recovery_list").value, Json::array());
    const auto data = h.call("recovery_read_data", {{"session", session->id()}, {"docId", "doc"}});
    EXPECT_EQ(data.kind, app::Reply::Kind::Binary);
    EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.end()), "%PDF");
    EXPECT_EQ(h.call("recovery_read_state", {{"session", session->id()}, {"docId", "doc"}}).value, "{\"name\":\"x\"}");
    EXPECT_EQ(h.call("recovery_read_state", {{"session", session->id()}, {"docId", "nope"}}).value,
              "Could not read recovery copy: No such file or directory");

    EXPECT_EQ(h.call("recovery_remove", {{"docId", "doc"}}).value, nullptr);
    // The second call finds nothing to remove and still succeeds. One call takes both the bytes
    // and the state.
    EXPECT_EQ(h.call("recovery_remove", {{"docId", "doc"}}).value, nullptr);
    EXPECT_FALSE(fs::exists(session->folder() / "doc.pdf"));
    EXPECT_FALSE(fs::exists(session->folder() / "doc.json"));

    // Copied out first, because the path is needed after the session has ended.
    const fs::path folder = session->folder();
    recovery::end_recovery_session();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(Commands, ARootThatCannotBeMadeStillGivesASession) {
    // A plain file where a parent folder is needed makes creation fail with "Not a directory" for
    // any user, while a permission bit would not stop root.
    write_file(dir / "plain-file", "");
    recovery::start_recovery_session(dir / "plain-file" / "recovery");
    // The session object exists even so, which is why writes report the folder error and not
    // "Recovery is not available".
    EXPECT_FALSE(recovery::current_session()->holds_lock());
    EXPECT_EQ(h.call("recovery_list").value, Json::array());
    EXPECT_EQ(h.call("recovery_write_state", {{"docId", "d"}, {"state", "{}"}}).value,
              "Could not create recovery folder: Not a directory");
    EXPECT_EQ(h.call("recovery_write_data", {{"docId", "d"}, {"data", ""}}).value,
              "Could not create recovery folder: Not a directory");
    const std::string read = h.call("recovery_read_data", {{"session", "abc"}, {"docId", "d"}}).value;
    EXPECT_EQ(read.rfind("Could not read recovery copy: ", 0), 0u) << read;
}
