#include "files/file_commands.hpp"

#include "command_harness.hpp"

#include "platform/base64.hpp"
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <future>
#include <set>
#include <thread>

using namespace vellumo;
using namespace vellumo::testing;
using app::Json;

namespace {

struct Files : ::testing::Test {
    app::NoWindowHost host;
    CommandHarness h{host};
    TempDir dir;
    Files() { files::register_file_commands(h.table); }

    std::string error_of(const app::Reply& r) {
        EXPECT_TRUE(r.is_error());
        return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
    }
    std::set<std::string> names_in_dir() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
        return names;
    }
};

std::string bytes_text(const app::Bytes& b) {
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST_F(Files, ReadPdfFileAnswersAnyFileAndNamesTheFailure) {
    write_file(dir / "notes.txt", "not a PDF at all");
    const auto r = h.call("read_pdf_file", {{"path", (dir / "notes.txt").string()}});
    ASSERT_EQ(r.kind, app::Reply::Kind::ByteArray);
    EXPECT_EQ(bytes_text(r.bytes), "not a PDF at all");
    EXPECT_EQ(error_of(h.call("read_pdf_file", {{"path", (dir / "gone.pdf").string()}})),
              "Failed to read file: No such file or directory");
    EXPECT_EQ(error_of(h.call("read_file_bytes", {{"path", (dir / "gone.pdf").string()}})),
              "Could not read " + (dir / "gone.pdf").string() + ": No such file or directory");
    EXPECT_EQ(bytes_text(h.call("read_file_bytes", {{"path", (dir / "notes.txt").string()}}).bytes),
              "not a PDF at all");
}

// Only regular files are read, of at most 512 MiB: a FIFO neither blocks nor
// is read, a device that never ends is refused at once.
TEST_F(Files, ReadingRefusesSpecialAndHugeFiles) {
    const std::string fifo = (dir / "wait.pdf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = (dir / "huge.pdf").string();
    write_file(sparse, "");
    ASSERT_EQ(::truncate(sparse.c_str(), (std::int64_t{512} << 20) + 1), 0);
    const struct {
        std::string path;
        const char* read_pdf;
        const char* reason;
    } cases[] = {
        {fifo, "Failed to read file: Not a regular file", "Not a regular file"},
        {"/dev/zero", "Failed to read file: Not a regular file", "Not a regular file"},
        {dir.path().string(), "Failed to read file: Is a directory", "Is a directory"},
        {sparse, "Failed to read file: File too large", "File too large"},
    };
    for (const auto& c : cases) {
        auto answer = std::async(std::launch::async, [&] {
            return std::make_pair(h.call("read_pdf_file", {{"path", c.path}}),
                                  h.call("read_file_bytes", {{"path", c.path}}));
        });
        if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let a reader stuck on the FIFO go before failing.
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            answer.wait();
            if (w >= 0) ::close(w);
            ADD_FAILURE() << c.path << " held the reader";
            continue;
        }
        const auto [pdf, bytes] = answer.get();
        EXPECT_EQ(error_of(pdf), c.read_pdf) << c.path;
        EXPECT_EQ(error_of(bytes), "Could not read " + c.path + ": " + c.reason) << c.path;
    }
}

// The size of a document's file as the file system tells it, through a link
// too; what is not a regular file has none.
TEST_F(Files, FileSizeIsTheFilesOwn) {
    write_file(dir / "doc.pdf", std::string(41401, 'x'));
    std::filesystem::create_symlink(dir / "doc.pdf", dir / "link.pdf");
    const std::string fifo = (dir / "pipe.pdf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const char* name : {"doc.pdf", "link.pdf"})
        EXPECT_EQ(h.call("file_size", {{"path", (dir / name).string()}}).value, 41401) << name;
    const struct {
        std::string path;
        std::string error;
    } refused[] = {
        {(dir / "gone.pdf").string(), "No such file or directory"},
        {fifo, "Not a regular file"},
        {dir.path().string(), "Not a regular file"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(error_of(h.call("file_size", {{"path", c.path}})), "Could not read " + c.path + ": " + c.error);
}

TEST_F(Files, WritePdfFileWritesExactlyTheBytesThatCoreutilsEncoded) {
    std::string raw;
    for (int i = 0; i < 70000; ++i) raw += static_cast<char>((i * 7919) % 256);
    write_file(dir / "raw.bin", raw);
    std::string encoded = shell_output("base64 -w0 " + quoted(dir / "raw.bin"));
    ASSERT_FALSE(encoded.empty());
    const auto target = dir / "out.pdf";
    EXPECT_EQ(h.call("write_pdf_file", {{"path", target.string()}, {"data", encoded}}).value, nullptr);
    EXPECT_EQ(read_file(target), raw);

    EXPECT_EQ(h.call("write_pdf_file", {{"path", target.string()}, {"data", ""}}).value, nullptr);
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"out.pdf", "raw.bin"})) << "no temporary file is left";

    // The same bytes sent as they are, the way the window sends them.
    EXPECT_EQ(h.call_framed("write_pdf_file", {{"path", target.string()}, {"data", {{"$bytes", {0, raw.size()}}}}}, raw)
                  .value,
              nullptr);
    EXPECT_EQ(read_file(target), raw);
}

TEST_F(Files, WritePdfFileRefusesBadBase64AndLeavesTheFileAlone) {
    const auto target = dir / "keep.pdf";
    write_file(target, "old content");
    for (const char* bad : {"AQID BA==", "AQIDBA", "AQIDBA=", "AQIDBB==", "AQ*DBA=="}) {
        const std::string e = error_of(h.call("write_pdf_file", {{"path", target.string()}, {"data", bad}}));
        EXPECT_EQ(e.rfind("Failed to decode data: ", 0), 0u) << bad << ": " << e;
        EXPECT_EQ(read_file(target), "old content") << bad;
    }
}

TEST_F(Files, WritePdfFileReplacesReadOnlyFilesKeepsModesLinksAndHardLinks) {
    const auto target = dir / "doc.pdf";
    write_file(target, "version 1");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(::link(target.c_str(), (dir / "hard.pdf").c_str()), 0);
    std::filesystem::create_symlink(target, dir / "link.pdf");

    // (Once the user has said to replace the read-only file.)
    EXPECT_EQ(h.call("write_pdf_file", {{"path", target.string()}, {"data", "dmVyc2lvbiAy"}, {"replaceReadOnly", true}})
                  .value,
              nullptr);
    EXPECT_EQ(read_file(target), "version 2");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "the old file's mode is kept";
    EXPECT_EQ(read_file(dir / "hard.pdf"), "version 1") << "a hard link keeps the old content";

    // Writing through a link replaces the file it names, and the link stays a link.
    EXPECT_EQ(h.call("write_pdf_file",
                     {{"path", (dir / "link.pdf").string()}, {"data", "dmVyc2lvbiAz"}, {"replaceReadOnly", true}})
                  .value,
              nullptr);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(read_file(target), "version 3");

    EXPECT_EQ(error_of(h.call("write_pdf_file", {{"path", (dir / "no" / "such.pdf").string()}, {"data", ""}})),
              "Failed to write file: No such file or directory");
}

// In a shared folder another user may replace the opened document with a link
// to one of ours, or leave a file of theirs: the save writes through neither.
TEST_F(Files, SavingRefusesALinkSwappedInAfterReadingAndOtherUsersFiles) {
    const auto victim = dir / "bashrc";
    write_file(victim, "mine");
    const auto doc = dir / "doc.pdf";
    write_file(doc, "document");
    ASSERT_EQ(h.call("read_pdf_file", {{"path", doc.string()}}).kind, app::Reply::Kind::ByteArray);
    std::filesystem::remove(doc);
    std::filesystem::create_symlink(victim, doc);
    EXPECT_EQ(error_of(h.call("write_pdf_file", {{"path", doc.string()}, {"data", "c2F2ZWQ="}})),
              "Failed to write file: The file has been replaced by a link since it was opened");
    EXPECT_EQ(read_file(victim), "mine");

    // A link that was there when the document was read, to the same file, is written through.
    ASSERT_EQ(h.call("read_pdf_file", {{"path", doc.string()}}).kind, app::Reply::Kind::ByteArray);
    EXPECT_EQ(h.call("write_pdf_file", {{"path", doc.string()}, {"data", "c2F2ZWQ="}}).value, nullptr);
    EXPECT_EQ(read_file(victim), "saved");
    // Pointed elsewhere since: refused.
    std::filesystem::remove(doc);
    std::filesystem::create_symlink(dir / "elsewhere", doc);
    EXPECT_EQ(error_of(h.call("write_pdf_file", {{"path", doc.string()}, {"data", "c2F2ZWQ="}})),
              "Failed to write file: The file has been replaced by a link since it was opened");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));

    // Another user's file (made in a child that becomes nobody).
    const auto theirs = dir / "theirs.pdf";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    write_file(theirs, "their document");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(error_of(h.call("write_pdf_file", {{"path", theirs.string()}, {"data", "c2F2ZWQ="}})),
              "Failed to write file: The file belongs to another user");
    EXPECT_EQ(read_file(theirs), "their document");
}

// Saving replaces only a regular file: over a FIFO, a socket or a device node
// (run as root, a save over /dev/zero once put a document there), directly or
// through a link, the save is refused and the node stays what it was.
TEST_F(Files, SavingRefusesToReplaceAnythingButARegularFile) {
    const auto fifo = dir / "pipe.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socket_path = dir / "sock.pdf";
    platform::Fd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::filesystem::create_symlink(fifo, dir / "to-pipe.pdf");
    std::vector<std::filesystem::path> nodes{fifo, socket_path, dir / "to-pipe.pdf"};
    // A device node of our own (the system's zero device), where we may make one.
    const auto device = dir / "zero.pdf";
    if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0) nodes.push_back(device);
    for (const auto& node : nodes) {
        EXPECT_EQ(error_of(h.call("write_pdf_file", {{"path", node.string()}, {"data", "c2F2ZWQ="}})),
                  "Failed to write file: Not a regular file")
            << node;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(socket_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "to-pipe.pdf"));
    if (nodes.back() == device) {
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    std::set<std::string> expected{"pipe.pdf", "sock.pdf", "to-pipe.pdf"};
    if (nodes.back() == device) expected.insert("zero.pdf");
    EXPECT_EQ(names_in_dir(), expected) << "no temporary file is left";
}

// A full disk in the middle of a write leaves the old document whole.
TEST_F(Files, WritePdfFileOnAFullDiskKeepsTheOriginal) {
    const auto mnt = dir / "small";
    std::filesystem::create_directory(mnt);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::filesystem::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{mnt};
    const auto target = mnt / "doc.pdf";
    const std::string original(100 * 1024, 'o');
    write_file(target, original);
    const app::Bytes big(400 * 1024, 'n');
    const std::string e =
        error_of(h.call("write_pdf_file", {{"path", target.string()}, {"data", platform::base64_encode(big)}}));
    EXPECT_EQ(e, "Failed to write file: No space left on device");
    EXPECT_EQ(read_file(target), original);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& x : std::filesystem::directory_iterator(mnt)) ++entries;
    EXPECT_EQ(entries, 1u) << "the temporary file is removed";
}

// A file the user may write in a folder where the user may not create files is
// still saved, in place.
TEST_F(Files, WritePdfFileInAFolderThatTakesNoNewFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto folder = dir / "shared";
    std::filesystem::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    const auto target = folder / "doc.pdf";
    write_file(target, "old");
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        if (::access(target.c_str(), W_OK) != 0) ::_exit(4);  // the temporary folder is closed to others
        try {
            files::write_base64_file(target.string(), "bmV3IGNvbnRlbnQ=");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "another user cannot reach the temporary folder";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(target), "new content");
}

TEST_F(Files, ListsPdfFilesSortedByLowerCaseNameLikeFind) {
    for (const char* n : {"b.pdf", "A.pdf", "a.PDF", "c.txt", ".pdf", "x.pdfx", "y.pd"}) write_file(dir / n, n);
    std::filesystem::create_directory(dir / "d.pdf");
    write_file(dir / "target.bin", std::string(4321, 't'));
    std::filesystem::create_symlink(dir / "target.bin", dir / "linked.pdf");
    std::filesystem::create_symlink(dir / "d.pdf", dir / "folder-link.pdf");
    std::filesystem::create_symlink(dir / "missing", dir / "dangling.pdf");

    const auto r = h.call("list_pdfs_in_folder", {{"path", dir.path().string()}});
    ASSERT_FALSE(r.is_error()) << r.value;
    std::vector<std::string> names;
    for (const auto& e : r.value) {
        names.push_back(e["name"]);
        EXPECT_EQ(e["path"], (dir / e["name"].get<std::string>()).string());
        EXPECT_EQ(e["size"], std::filesystem::file_size(dir / e["name"].get<std::string>())) << e;
        EXPECT_EQ(e.begin().key(), "path");
    }
    // A.pdf and a.PDF are equal once lower-cased and keep the folder's order.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"A.pdf", "a.PDF"}));
    EXPECT_EQ(names[2], "b.pdf");
    EXPECT_EQ(names[3], "linked.pdf");
    EXPECT_EQ(r.value[3]["size"], 4321) << "a link reports the size of the file it points to";

    // The same files as find, which follows links (-L), keeps regular files and
    // matches the extension without regard to case.
    std::set<std::string> found;
    std::string out =
        shell_output("find -L " + quoted(dir.path()) + " -maxdepth 1 -type f -iname '*.pdf' -printf '%f\\n'");
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        if (out.substr(at, nl - at) != ".pdf") found.insert(out.substr(at, nl - at));
    EXPECT_EQ(found, std::set<std::string>(names.begin(), names.end()));

    EXPECT_EQ(error_of(h.call("list_pdfs_in_folder", {{"path", (dir / "b.pdf").string()}})),
              "Not a folder: " + (dir / "b.pdf").string());
    EXPECT_EQ(h.call("list_pdfs_in_folder", {{"path", (dir / "d.pdf").string()}}).value, Json::array());
}

TEST(CompareNamesLowercase, UsesTheFullLowerCaseMappingAndBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a.pdf", "B.pdf", -1},           {"ab c.pdf", "ab.pdf", -1},  // " " sorts before "."
        {"Straße.pdf", "STRASSE.pdf", 1},                              // ß stays ß (0xC3) and sorts after s
        {"éa.pdf", "eb.pdf", 1},  // é is 0xC3 0xA9 in UTF-8, after every ASCII letter
        {"İx.pdf", "iy.pdf", 1},  // İ lower-cases fully to i and a combining dot (0xCC 0x87)
        {"ΣΑ.pdf", "σα.pdf", 0},          {"abc", "abcd", -1},        {"ABC", "abc", 0},
    };
    for (const auto& c : cases) {
        const int r = files::compare_names_lowercase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(Files, BatchOutputTakesTheNextFreeName) {
    write_file(dir / "report.pdf", "1");
    write_file(dir / "report (2).pdf", "2");
    struct Case {
        const char* filename;
        const char* written;
    } cases[] = {
        {"report.pdf", "report (3).pdf"},
        {"archive.tar.gz", "archive.tar.gz"},
        {"archive.tar.gz", "archive.tar (2).gz"},
        {".hidden", ".hidden"},
        {".hidden", ".hidden (2)"},
        {"notes", "notes"},
        {"notes", "notes (2)"},
        {"sub\\x.pdf", "x.pdf"},
        {"other/dir/x.pdf", "x (2).pdf"},
        {"sub/", "sub"},
        {"a/sub/./", "sub (2)"},
    };
    for (const auto& c : cases) {
        const auto r = h.call("write_batch_output",
                              {{"folder", dir.path().string()}, {"filename", c.filename}, {"data", {104, 105}}});
        ASSERT_FALSE(r.is_error()) << c.filename << ": " << r.value;
        EXPECT_EQ(r.value, (dir / c.written).string()) << c.filename;
        EXPECT_EQ(read_file(dir / c.written), "hi");
    }
    EXPECT_EQ(read_file(dir / "report.pdf"), "1");
    for (const char* bad : {"", "..", ".", "/", "./", "a\\..", "b/../"}) {
        EXPECT_EQ(error_of(h.call("write_batch_output",
                                  {{"folder", dir.path().string()}, {"filename", bad}, {"data", Json::array()}})),
                  std::string("Not a usable file name: ") + bad);
    }
    EXPECT_EQ(error_of(h.call("write_batch_output",
                              {{"folder", (dir / "report.pdf").string()}, {"filename", "a.pdf"}, {"data", {1}}})),
              "Not a folder: " + (dir / "report.pdf").string());
}

TEST_F(Files, BatchOutputNeverReplacesALinkOrAFullRowOfNames) {
    std::filesystem::create_symlink(dir / "elsewhere.pdf", dir / "out.pdf");
    const auto r =
        h.call("write_batch_output", {{"folder", dir.path().string()}, {"filename", "out.pdf"}, {"data", {1}}});
    EXPECT_EQ(r.value, (dir / "out (2).pdf").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.pdf")) << "a dangling link is not written through";

    const auto full = dir / "full";
    std::filesystem::create_directory(full);
    write_file(full / "r.pdf", "");
    for (int n = 2; n <= 999; ++n) write_file(full / ("r (" + std::to_string(n) + ").pdf"), "");
    EXPECT_EQ(error_of(h.call("write_batch_output", {{"folder", full.string()}, {"filename", "r.pdf"}, {"data", {1}}})),
              "Too many files already named like r.pdf");
    EXPECT_FALSE(std::filesystem::exists(full / "r (1000).pdf"));
}

TEST_F(Files, BatchOutputsOfOneNameWrittenAtOnceTakeDistinctNames) {
    constexpr int kWriters = 12;
    std::vector<std::thread> threads;
    std::vector<std::string> written(kWriters);
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            app::Bytes data(50000, static_cast<std::uint8_t>('a' + i));
            written[i] = files::write_unique_output(dir.path().string(), "same.pdf", data);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()).size(), static_cast<std::size_t>(kWriters));
    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(read_file(written[i]), std::string(50000, static_cast<char>('a' + i)));
}

// Any name the file system takes can be saved, new or over an existing file:
// the temporary file beside it has a short name of one length.
TEST_F(Files, NamesUpToTheLongestCanBeSaved) {
    for (const std::size_t length : {200, 233, 250, 255}) {
        const std::string name = std::string(length - 4, 'n') + ".pdf";
        const auto target = dir / name;
        auto r = h.call("write_pdf_file", {{"path", target.string()}, {"data", "bmV3"}});
        ASSERT_FALSE(r.is_error()) << length << ": " << r.value;
        EXPECT_EQ(read_file(target), "new") << length;
        r = h.call("write_pdf_file", {{"path", target.string()}, {"data", "YWdhaW4="}});
        ASSERT_FALSE(r.is_error()) << length << ": " << r.value;
        EXPECT_EQ(read_file(target), "again") << length;
    }
    for (const auto& name : names_in_dir()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

// A save killed half way leaves its hidden temporary file; the next save in that
// folder removes it, and every file that is not such a leftover stays.
// A file marked read-only is not replaced until the user says so; then it is,
// and stays read-only.
TEST_F(Files, AReadOnlyFileIsReplacedOnlyWhenAskedTo) {
    const auto target = dir / "signed.pdf";
    write_file(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const auto refused = h.call("write_pdf_file", {{"path", target.string()}, {"data", "bmV3"}});
    EXPECT_EQ(error_of(refused), "Failed to write file: The file is read-only");
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"signed.pdf"})) << "no temporary file is left";
    const auto r = h.call("write_pdf_file", {{"path", target.string()}, {"data", "bmV3"}, {"replaceReadOnly", true}});
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(read_file(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// At a start the window names the folders of its recent documents: what saves
// killed there left goes, and nothing else (the names and ages as above).
TEST_F(Files, LeftoverSavesBesideRecentDocumentsAreRemovedAtTheNextStart) {
    const auto age = [](const std::filesystem::path& path, int seconds) {
        const timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    std::vector<std::filesystem::path> left, kept;
    for (const char* folder : {"reports", "letters"}) {
        std::filesystem::create_directories(dir / folder);
        left.push_back(dir / folder / ".vellumo-0123456789abcdef.tmp");
        kept.push_back(dir / folder / ".vellumo-fedcba9876543210.tmp");  // a save under way
        kept.push_back(dir / folder / "notes.pdf");
        for (const auto& p : {left.back(), kept[kept.size() - 2], kept.back()}) write_file(p, "partial");
        age(left.back(), 3600);
        age(kept.back(), 3600);
    }
    const auto r = h.call(
        "remove_leftover_saves",
        {{"folders", {(dir / "reports").string(), (dir / "letters").string(), (dir / "gone").string(), "reports"}}});
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(r.value, 2);
    for (const auto& p : left) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

TEST_F(Files, WritePdfFileRemovesTemporaryFilesOfKilledSaves) {
    const auto target = dir / "doc.pdf";
    write_file(target, "old");
    // A real killed save: the file size limit ends the writer with SIGXFSZ mid-write.
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        files::write_base64_file(target.string(), platform::base64_encode(app::Bytes(1 << 20, 'x')));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    std::string killed;
    for (const auto& name : names_in_dir())
        if (name.starts_with(".vellumo-")) killed = name;
    ASSERT_FALSE(killed.empty()) << "the killed save left no temporary file";
    EXPECT_EQ(read_file(target), "old");

    const auto age = [&](const std::string& name, int seconds) {
        const timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    age(killed, 60);
    struct Case {
        const char* name;
        int age;
        bool removed;
    } cases[] = {
        {".vellumo-0123456789abcdef.tmp", 3600, true},    // another save's leftover in the folder
        {".other.pdf.0123456789abcdef.tmp", 3600, true},  // an earlier version's leftover
        {".vellumo-0123.tmp", 3600, false},               // not our naming: too few digits
        {".fresh.pdf.0123456789abcdef.tmp", 0, false},    // may be a save that is just starting
        {".busy.pdf.0123456789abcdef.tmp", 3600, false},  // its writer still holds the lock
        {".doc.pdf.0123456789ABCDEF.tmp", 3600, false},   // not our naming: upper-case digits
        {".doc.pdf.0123.tmp", 3600, false},
        {"doc.pdf.0123456789abcdef.tmp", 3600, false},  // not hidden
        {".doc.pdf.0123456789abcdef.tmp.keep", 3600, false},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, "partial");
        age(c.name, c.age);
    }
    platform::Fd busy(::open((dir / ".busy.pdf.0123456789abcdef.tmp").c_str(), O_RDONLY));
    ASSERT_EQ(::flock(busy.get(), LOCK_EX), 0);
    std::filesystem::create_symlink(target, dir / ".link.pdf.0123456789abcdef.tmp");

    const auto r = h.call("write_pdf_file", {{"path", target.string()}, {"data", "bmV3"}});
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(read_file(target), "new");
    const auto left = names_in_dir();
    EXPECT_FALSE(left.contains(killed));
    for (const auto& c : cases) EXPECT_EQ(!left.contains(c.name), c.removed) << c.name;
    EXPECT_TRUE(left.contains(".link.pdf.0123456789abcdef.tmp")) << "a link is never followed or removed";
}
