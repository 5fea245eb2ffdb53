// The sharing library's files on disk: modes whatever the umask, damaged files set
// aside, the replacement order (strace), interrupted saves (kill -9), Python's json
// agreeing byte for byte with the indented files, and the protected device tokens.
#include "records/library.hpp"
#include "store/book_store.hpp"
#include "store/paired_store.hpp"
#include "store/private_file.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace vellumo::share {
namespace {

namespace fs = std::filesystem;

// Runs BookStore and PairedStore on real files and examines the result from outside: modes, raw
// bytes, Python's reading of the JSON, the system calls seen by strace and the state left by
// killed processes. Each test makes a Scratch folder first, so it is removed last, after the
// stores that use it are gone. A typical test prepares a file or a store, makes a change, and then
// opens a second store on the same folder to see what really reached the disk. Damage is made on
// purpose by writing over files or by replacing a folder with a file.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the final name into this buffer, so it must be a writable array. The
        // folder is created with mode 0700, which matters to the test that runs as another user.
        char tmpl[] = "/tmp/vellumo-share-store-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    ~Scratch() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// Runs the test body under umask 0, the most permissive one.
class OpenUmask {
public:
    // With no bits masked, a mode requested too wide shows up on disk, so a mode of 0600 must come
    // from the store and not from the caller's environment. The mask belongs to the whole process
    // and is therefore put back afterwards.
    OpenUmask() : old_(::umask(0)) {}
    ~OpenUmask() { ::umask(old_); }

private:
    mode_t old_;
};

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky. If stat
    // failed, the zeroed struct gives 0, which matches none of the expected modes.
    return st.st_mode & 07777;
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the text is flushed and the file closed before the next
    // statement runs.
    std::ofstream(p, std::ios::binary) << text;
}

// Returns what the command writes to standard output; error output is included only if the command
// redirects it. A failure is added to the text as `[exit N]`, where N is the wait status, so exit
// code 1 appears as 256.
std::string run(const std::string& cmd) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (rc != 0) out += "[exit " + std::to_string(rc) + "]";
    return out;
}

// Python's own indented form of the file's JSON.
std::string python_pretty(const fs::path& file) {
    // sys.stdout.write adds no newline at the end, as print would, and ensure_ascii=False leaves
    // letters such as é unescaped. Both are needed for a byte-for-byte match.
    return run(std::string(VELLUMO_PYTHON) +
               " -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\")), "
               "indent=2, ensure_ascii=False))' " +
               file.string());
}

std::vector<fs::path> files_starting(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}

// Gathers the characters on which JSON writers tend to differ: quotes, backslash, control
// characters with and without a short escape, UTF-8 of two, three and four bytes, U+2028, slash
// and 0x7f.
const char* const kOddText = "Ann \"the\" \\ Smith\n\t\x01\x1f \u00e9\u4e2d\U0001F600 \u2028 / \x7f";

TEST(BookStore, MissingFileSaveModesAndPythonAgreement) {
    Scratch s;
    OpenUmask open;
    // Neither `data` nor `office` exists yet, so the save has to create both, each with mode 0700.
    const fs::path office = s.dir() / "data" / "office";
    BookStore store = BookStore::load(office);
    EXPECT_EQ(store.book(), Book{});
    EXPECT_FALSE(fs::exists(office));  // nothing written before the first change

    // A reference to the store's own book: changes through it are what save() writes, and it is
    // compared with the reloaded book at the end.
    Book& b = store.book();
    b.name = kOddText;
    set_library(b, std::string("/srv/Bibliothèque"));
    b.people.push_back(
        Person{take_next_id(b), "ann", kOddText, Role::Viewer, "$argon2id$h", false, "2024-01-02T03:04:05.006Z"});
    b.devices.push_back(Device{take_next_id(b), "pc", std::string(64, 'a'), "t", std::nullopt, true});
    store.save();

    const fs::path file = office / "office.json";
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(office), 0700u);
    EXPECT_EQ(mode_of(office.parent_path()), 0700u);
    // The temporary file has been renamed to office.json, so none may be left behind.
    EXPECT_FALSE(fs::exists(office / "office.json.tmp"));
    EXPECT_EQ(slurp(file), python_pretty(file));
    EXPECT_EQ(b.people[0].id, 1);
    EXPECT_EQ(b.devices[0].id, 2);
    EXPECT_EQ(BookStore::load(office).book(), b);
}

TEST(BookStore, DamagedFileIsSetAsideAndReported) {
    Scratch s;
    const fs::path office = s.dir() / "office";
    // Valid JSON of the wrong shape. `null` fills columns 30 to 33, and the refusal names its last
    // letter.
    const std::string damaged = R"({"name": "Office", "people": null})";
    put(office / "office.json", damaged);
    try {
        BookStore::load(office);
        FAIL() << "loaded";
    } catch (const BookError& e) {
        EXPECT_EQ(e.kind(), BookError::Kind::Damaged);
        EXPECT_TRUE(std::string(e.what()).starts_with(
            "the office file is damaged: invalid type: null, expected a sequence at line 1 column 33"))
            << e.what();
        // Has to be an ASSERT, since the next lines dereference the optional path.
        ASSERT_TRUE(e.set_aside());
        EXPECT_EQ(slurp(*e.set_aside()), damaged);
        EXPECT_NE(std::string(e.what()).find(e.set_aside()->filename().string()), std::string::npos);
    }
    // The damaged file was moved and not copied: the old name is free and there is exactly one
    // file set aside.
    EXPECT_FALSE(fs::exists(office / "office.json"));
    EXPECT_EQ(files_starting(office, "office.json.damaged-").size(), 1u);
}

TEST(BookStore, CounterIsSettledOnLoadAndAFailedSaveIsReported) {
    Scratch s;
    const fs::path office = s.dir() / "office";
    // The stored counter is 0 although ids 5 and 9 are in use. Loading raises it to 9, so the next
    // id is 10.
    put(office / "office.json",
        R"({"next_id": 0, "people": [[5, "a", "A", "editor", "h", false, "t"]], "devices": [[9, "pc", "t", "p", null, false]]})");
    BookStore store = BookStore::load(office);
    EXPECT_EQ(take_next_id(store.book()), 10);

    // The folder turned into a file: the save fails as an input/output failure.
    fs::remove_all(office);
    put(office, "not a folder");
    try {
        store.save();
        FAIL() << "saved";
    } catch (const BookError& e) {
        EXPECT_EQ(e.kind(), BookError::Kind::Io);
        EXPECT_TRUE(std::string(e.what()).starts_with("io: ")) << e.what();
    }
    EXPECT_EQ(store.book().next_id, 10);  // memory keeps the change
}

TEST(BookStore, ReplacementOrderUnderStrace) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    Scratch s;
    // Saves the book once. strace reports on standard error, so `2>&1` is needed for run() to see
    // the calls.
    const std::string out = run("/usr/bin/strace -f -qq -e trace=openat,write,fsync,rename,renameat,renameat2 " +
                                std::string(VELLUMO_SAVE_BOOK) + " " + (s.dir() / "office").string() + " 1 2>&1");
    // Keep the calls that concern the book.
    std::vector<std::string> calls;
    std::istringstream lines(out);
    std::string line, book_fd;
    // Captures the file descriptor from the call that creates the temporary file, so that later
    // writes and fsyncs can be tied to that file.
    const std::regex open_tmp(R"re(openat\(.*office\.json\.tmp", .*O_CREAT.*\) = (\d+))re");
    std::smatch m;
    // Each step after the opening is noted only in its place: an fsync of the file counts after a
    // write, the folder's opening after the rename, and the folder's fsync after that opening.
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, open_tmp)) {
            book_fd = m[1];
            calls.push_back("open tmp");
        } else if (!book_fd.empty() && line.find("write(" + book_fd + ",") != std::string::npos) {
            // A long book may take several writes; a run of them counts as one step.
            if (calls.back() != "write") calls.push_back("write");
        } else if (!book_fd.empty() && calls.back() == "write" &&
                   line.find("fsync(" + book_fd + ")") != std::string::npos) {
            calls.push_back("fsync file");
        } else if (line.find("rename") != std::string::npos && line.find("office.json.tmp") != std::string::npos) {
            calls.push_back("rename");
        } else if (!calls.empty() && calls.back() == "rename" && line.find("O_DIRECTORY") != std::string::npos) {
            calls.push_back("open folder");
        } else if (!calls.empty() && calls.back() == "open folder" && line.find("fsync(") != std::string::npos) {
            calls.push_back("fsync folder");
        }
    }
    // The order is what lets a save survive a crash. The data is synced before the rename, so the
    // name never points to unfinished contents, and the folder is synced after it, so the rename
    // itself is kept.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"open tmp", "write", "fsync file", "rename", "open folder", "fsync folder"}))
        << out;
}

TEST(BookStore, KilledSavesAlwaysLeaveAReadableFile) {
    Scratch s;
    const fs::path office = s.dir() / "office";
    // The rounds share one folder, so a later round starts from the book that the killed one left
    // behind.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(VELLUMO_SAVE_BOOK, VELLUMO_SAVE_BOOK, office.c_str(), "100000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The wait grows from 30 to 217 ms, so the kill falls at different points of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Also catches a failed exec: the child then leaves with 127 and was not ended by a
        // signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself in round " << round;
        // The saver may be killed before its first rename. No file is then a valid outcome.
        if (!fs::exists(office / "office.json")) continue;
        // Python reads the whole file, so a truncated one makes it fail and run() adds the `[exit`
        // text looked for below.
        const std::string check =
            run(std::string(VELLUMO_PYTHON) +
                " -c 'import json,sys; b=json.load(open(sys.argv[1])); print(len(b[\"people\"]))' " +
                (office / "office.json").string());
        EXPECT_EQ(check.find("exit"), std::string::npos) << "round " << round << ": " << check;
    }
    // Makes sure that at least one save got through; a missing file would load as an empty book
    // and fail here.
    EXPECT_GT(BookStore::load(office).book().people.size(), 0u);
}

const std::string kToken = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const std::string kFingerprint(64, 'f');

TEST(PairedStore, TokensAreProtectedAndLegacyTokensReprotectedAtOnce) {
    Scratch s;
    OpenUmask open;
    const fs::path share = s.dir() / "share";
    // The older form, with the token in plain text. Under umask 0 put() leaves the folder and file
    // open to all, so the modes checked below show that the store tightens them.
    put(share / "paired.json", "[{\"fingerprint\": \"" + kFingerprint + "\", \"device_token\": \"" + kToken +
                                   "\", \"office\": \"O\", \"server\": \"S\"}]");
    {
        // No change is made through this store: opening it must be enough to replace the plain
        // token in the file.
        PairedStore store(share);
        const auto hosts = store.hosts();
        ASSERT_EQ(hosts.size(), 1u);
        EXPECT_EQ(hosts[0].host.device_token, kToken);
        EXPECT_FALSE(hosts[0].needs_pairing);
        // Converting an old token is not a problem to report.
        EXPECT_FALSE(store.take_load_problem());
    }
    const std::string text = slurp(share / "paired.json");
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(kProtectedPrefix)), std::string::npos);
    EXPECT_EQ(text, python_pretty(share / "paired.json"));
    EXPECT_EQ(mode_of(share / "paired.json"), 0600u);
    EXPECT_EQ(mode_of(share / "device-tokens.key"), 0600u);
    EXPECT_EQ(mode_of(share), 0700u);

    // A second store can open the token only with the key kept on disk, so this shows that the key
    // was saved too.
    PairedStore again(share);
    EXPECT_EQ(again.hosts()[0].host.device_token, kToken);
}

TEST(PairedStore, TokenThatDoesNotOpenMarksOnlyItsHost) {
    Scratch s;
    const fs::path share = s.dir() / "share";
    {
        PairedStore store(share);
        // The result is an optional warning; an empty one means that the pairing was written.
        EXPECT_FALSE(store.remember_pairing(PairedHost{"aa", kToken, "O1", "S1", std::string("10.0.0.1:7374")}));
        EXPECT_FALSE(store.remember_pairing(PairedHost{"bb", "OTHERTOKENOTHERTOKENOTHE", "O2", "S2", std::nullopt}));
    }
    // Move b's protected value onto a: bound to b's fingerprint, it does not open for a.
    std::string text = slurp(share / "paired.json");
    const auto value_of = [&](std::size_t from) {
        // 17 is the length of `"device_token": "`, so the position is the first character of the
        // value. The value ends at the next quote.
        const auto at = text.find("\"device_token\": \"", from) + 17;
        return std::make_pair(at, text.find('"', at) - at);
    };
    const auto [a_at, a_len] = value_of(0);
    // The search starts after a's value and so finds b's. Both positions are taken before the text
    // is changed, as the replacement may shift what follows.
    const auto [b_at, b_len] = value_of(a_at + a_len);
    const std::string b_value = text.substr(b_at, b_len);
    text.replace(a_at, a_len, b_value);
    put(share / "paired.json", text);

    PairedStore store(share);
    auto hosts = store.hosts();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(hosts[0].needs_pairing);
    // A token that does not open is given out as an empty string, never as the stored protected
    // text.
    EXPECT_EQ(hosts[0].host.device_token, "");
    EXPECT_FALSE(hosts[1].needs_pairing);
    EXPECT_EQ(hosts[1].host.device_token, "OTHERTOKENOTHERTOKENOTHE");
    // A later change keeps the entry's stored value as it was.
    EXPECT_FALSE(store.connected("bb", std::string("[fe80::1]:7374"), "O2 renamed"));
    EXPECT_NE(slurp(share / "paired.json").find(b_value), std::string::npos);
    // Pairing again gives a working token.
    EXPECT_FALSE(store.remember_pairing(PairedHost{"aa", kToken, "O1", "S1", std::nullopt}));
    hosts = PairedStore(share).hosts();
    ASSERT_EQ(hosts.size(), 2u);
    // Pairing a known host again removes its old entry and adds the new one at the end, so bb is
    // now first.
    EXPECT_EQ(hosts[0].host.fingerprint, "bb");
    EXPECT_EQ(hosts[0].host.office, "O2 renamed");
    EXPECT_EQ(hosts[1].host.device_token, kToken);
    EXPECT_FALSE(hosts[1].needs_pairing);
}

TEST(PairedStore, DamagedFileSetAsideAndFailedWriteWarned) {
    Scratch s;
    const fs::path share = s.dir() / "share";
    const std::string damaged = R"([["f", "t", "o"]])";
    put(share / "paired.json", damaged);
    // Unlike BookStore::load, this does not throw on a damaged file: the store starts empty and
    // keeps the problem for take_load_problem.
    PairedStore store(share);
    EXPECT_TRUE(store.hosts().empty());
    const auto problem = store.take_load_problem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("invalid length 3, expected struct PairedHost with 5 elements"), std::string::npos);
    const auto aside = files_starting(share, "paired.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(slurp(aside[0]), damaged);

    // The share folder replaced by a file: the change stays in memory, with a warning.
    fs::remove_all(share);
    put(share, "x");
    // The failed write comes back as a warning and not as an exception, and the host is kept in
    // memory.
    const auto warning = store.remember_pairing(PairedHost{"aa", kToken, "O", "S", std::nullopt});
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->key, "share.err.internal");
    EXPECT_EQ(store.hosts().size(), 1u);
}

TEST(PairedStore, AnUnreadableFileIsNeverWrittenOver) {
    Scratch s;
    const fs::path share = s.dir() / "share";
    {
        PairedStore store(share);
        EXPECT_FALSE(store.remember_pairing(PairedHost{"aa", kToken, "O1", "S1", std::nullopt}));
    }
    const std::string before = slurp(share / "paired.json");
    // Mode 000 keeps out everyone but root: the store runs as nobody in a child.
    ::chmod(s.dir().c_str(), 0755);
    // The folder is given to nobody as well, so the child could replace the file by a rename in
    // spite of its mode. Only the store's own refusal to write keeps it. Changing owners needs
    // root.
    ASSERT_EQ(::chown(share.c_str(), 65534, 65534), 0);
    for (const auto& f : fs::directory_iterator(share)) ASSERT_EQ(::chown(f.path().c_str(), 65534, 65534), 0);
    ::chmod((share / "paired.json").c_str(), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped first, because after setuid the process may no longer change it.
        // Exit code 2 tells this failure from a failed check, which gives 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        PairedStore store(share);
        const bool hidden = store.hosts().empty() && store.take_load_problem().has_value();
        // The new host must be refused on disk with a warning yet still count in memory, where it
        // is the only one. The child leaves by _exit, so its copy of Scratch does not delete the
        // parent's folder.
        const auto warning = store.remember_pairing(PairedHost{"bb", kToken, "O2", "S2", std::nullopt});
        const bool warned = warning && warning->key == "share.err.internal";
        const bool kept = store.hosts().size() == 1;
        ::_exit(hidden && warned && kept ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::chmod((share / "paired.json").c_str(), 0600);
    EXPECT_EQ(slurp(share / "paired.json"), before);
}

TEST(PairedStore, ConcurrentChangesAreNotLost) {
    Scratch s;
    PairedStore store(s.dir() / "share");
    std::vector<std::thread> threads;
    // Eight threads with five pairings each make 40. The fingerprints all differ, such as `3-4`,
    // because pairing the same one again would replace its entry.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                store.remember_pairing(PairedHost{std::to_string(t) + "-" + std::to_string(i), kToken, "O", "S", {}});
        });
    for (auto& t : threads) t.join();
    // Counted by a new store, and so from the file: a write based on an outdated list would leave
    // fewer than 40.
    EXPECT_EQ(PairedStore(s.dir() / "share").hosts().size(), 40u);
}

}  // namespace
}  // namespace vellumo::share
