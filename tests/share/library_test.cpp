// The office library on folders driven by real tools: PDFs from qpdf, Ghostscript
// and pdfunite; changes made with touch, mv, ln -s, chmod and printf; listings
// compared with find and LC_ALL=C sort; stored files compared with Python's json.
#include "library/library.hpp"
#include "library_helpers.hpp"
#include "markup/store.hpp"
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <map>
#include <sstream>

namespace vellumo::share {
namespace {

using test::quote;
using test::Scratch;
using test::sh;
namespace fs = std::filesystem;

// Runs `f` and turns its result into a text that can be compared: the key of the CommandError it
// threw, or "ok" when it returned. An exception of another type passes through and fails the
// calling test, so it is not mistaken for a refusal.
std::string error_key(const std::function<void()>& f) {
    try {
        f();
    } catch (const CommandError& e) {
        return e.said.key;
    }
    return "ok";
}

// The map is ordered by the id as text, so "d10" comes before "d8"; expected maps in the tests
// list the ids in that order.
std::map<std::string, std::string> paths_by_id(const Library& lib) {
    std::map<std::string, std::string> out;
    for (const auto& [id, e] : lib.index().docs) out[id] = e.path;
    return out;
}

// Builds a library folder with three PDFs before each test but does not open it, so a test can
// still change the folder before the first scan. Unless a test adds files first, that scan gives
// d1 to Sub/c.pdf, d2 to a.pdf and d3 to b.pdf, and many tests name these ids directly. The next
// free id is then d4.
class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        lib_ = scratch_.path() / "lib";
        test::gs_pdf(lib_ / "b.pdf", "bee");
        test::qpdf_empty(lib_ / "a.pdf");
        fs::create_directories(lib_ / "Sub");
        // Joins b.pdf to itself, so b.pdf has to exist by now. The three documents come from three
        // different tools and differ in content.
        sh("pdfunite " + quote((lib_ / "b.pdf").string()) + " " + quote((lib_ / "b.pdf").string()) + " " +
           quote((lib_ / "Sub" / "c.pdf").string()));
        // The replacement PDF lies beside the library, not in it, so no scan picks it up as a
        // document. Its bytes in `pdf_` are what the tests save and later compare with.
        test::gs_pdf(scratch_.path() / "v.pdf", "version");
        pdf_ = test::file_bytes(scratch_.path() / "v.pdf");
    }
    Scratch scratch_;
    fs::path lib_;
    Bytes pdf_;
};

TEST_F(LibraryFolder, FirstScanGivesIdsInByteOrderOfThePathsAndMatchesFind) {
    Library lib = Library::open(lib_);
    // The order is by byte value: the capital S of "Sub/c.pdf" (0x53) sorts before "a.pdf" (0x61),
    // so the file in the subfolder gets d1.
    EXPECT_EQ(paths_by_id(lib),
              (std::map<std::string, std::string>{{"d1", "Sub/c.pdf"}, {"d2", "a.pdf"}, {"d3", "b.pdf"}}));
    // Sizes and times as find sees them.
    std::istringstream found(sh("cd " + quote(lib_.string()) + " && find . -name '*.pdf' -printf '%P %s %T@\\n'"));
    std::string path;
    std::uint64_t size = 0;
    std::string when;
    int seen = 0;
    // The fields are split at white space, which works because no path in this fixture holds a
    // space.
    while (found >> path >> size >> when) {
        const auto it = std::find_if(lib.index().docs.begin(), lib.index().docs.end(),
                                     [&](const auto& d) { return d.second.path == path; });
        ASSERT_NE(it, lib.index().docs.end()) << path;
        EXPECT_EQ(it->second.size, size) << path;
        // find prints the time as seconds with a long fraction. The fraction is cut to three
        // digits, not rounded: 12.3456 gives "12" and "345", so 12345 ms. The added "000" pads a
        // fraction shorter than three digits.
        const std::string secs = when.substr(0, when.find('.'));
        const std::string frac = (when.substr(when.find('.') + 1) + "000").substr(0, 3);
        EXPECT_EQ(it->second.mtime_ms, std::stoll(secs) * 1000 + std::stoll(frac)) << path;
        const auto history = lib.read_history(it->first);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, "found");
        EXPECT_EQ(history[0].version, 1u);
        // A document met by a scan has no save of its own, so its first history row carries the
        // time of the file.
        EXPECT_EQ(history[0].saved_at, time_text_from_ms(it->second.mtime_ms));
        ++seen;
    }
    // Without this count, empty output from find would skip the loop and the test would pass with
    // nothing compared.
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(lib.rescan());  // nothing new: nothing written
}

TEST_F(LibraryFolder, ListingOrderAgreesWithCSortOfTheLowerCasedNames) {
    // Upper and lower case are mixed in folders and names, and two names start with a letter
    // outside ASCII. A plain byte sort, or one that lowers ASCII letters alone, would give another
    // order.
    for (const char* name : {"Archive/a.pdf", "banana.pdf", "Apple.pdf", "Zeta/Ärger.pdf", "zeta/b.pdf", "Émile.pdf"})
        test::qpdf_empty(lib_ / name);
    Library lib = Library::open(lib_);
    std::string listed;
    std::string keys;
    for (const DocumentRow& row : lib.document_rows()) {
        listed += row.folder + "\t" + row.name + "\n";
        keys += row.folder + "\t" + row.name + "\n";
    }
    // Python puts the lower-cased folder and name in front of each row, sort compares those two
    // fields as bytes, and cut drops them again. "Sub, c.pdf" thus travels as "sub, c.pdf, Sub,
    // c.pdf", with tabs between, and comes back as its last two fields. The -s keeps rows with
    // equal keys in their incoming order.
    const std::string sorted =
        sh("printf '%s' " + quote(keys) +
           " | python3 -c 'import sys; [print(l.lower()+\"\\t\"+l) for l in sys.stdin.read().splitlines()]'"
           " | LC_ALL=C sort -s -t'\t' -k1,2 | cut -f3-");
    EXPECT_EQ(listed, sorted);
}

TEST_F(LibraryFolder, WhatIsADocumentAndWhatIsNot) {
    // Each file made here tests one rule: a hidden file, a file in a hidden folder, another
    // extension, a leftover temporary file, an upper-case extension, a link to a file, a link to a
    // folder, and a name with the byte 0xFF, which UTF-8 does not allow. LOUD.PDF alone is
    // expected to count.
    sh("cd " + quote(lib_.string()) +
       " && qpdf --empty .hidden.pdf && mkdir -p .dot && qpdf --empty .dot/x.pdf && echo hi > notes.txt"
       " && qpdf --empty .a.pdf.vellumo-saving && qpdf --empty LOUD.PDF && ln -s a.pdf link.pdf"
       " && ln -s Sub linked && qpdf --empty \"$(printf 'bad\\377name.pdf')\"");
    // The capture has to start before the library is opened, because the first scan writes the
    // message about the bad name.
    testing::internal::CaptureStderr();
    Library lib = Library::open(lib_);
    const std::string log = testing::internal::GetCapturedStderr();
    std::vector<std::string> paths;
    for (const auto& [id, path] : paths_by_id(lib)) paths.push_back(path);
    // The paths come out in the order of their ids as text; sorting them keeps this test free of
    // how ids are given out.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"LOUD.PDF", "Sub/c.pdf", "a.pdf", "b.pdf"}));
    EXPECT_NE(log.find("not UTF-8"), std::string::npos) << log;
}

TEST_F(LibraryFolder, ChangesOnDiskRaiseVersionsOrMakeNewIds) {
    Library lib = Library::open(lib_);
    // touch reads the time in the local zone, and the 1620284889000 expected below is this time in
    // UTC.
    sh("touch -d '2021-05-06 07:08:09' " + quote((lib_ / "a.pdf").string()));
    EXPECT_TRUE(lib.rescan());
    EXPECT_EQ(lib.index().docs.at("d2").version, 2u);
    EXPECT_EQ(lib.index().docs.at("d2").mtime_ms, 1620284889000);
    EXPECT_EQ(lib.read_history("d2").back().kind, "disk");
    // A change seen on disk has no known person, so the entry names nobody.
    EXPECT_FALSE(lib.index().docs.at("d2").updated_by.has_value());
    // The same size and time with other bytes: not seen.
    sh("cd " + quote(lib_.string()) +
       " && cp -p b.pdf keep && printf X | dd of=b.pdf bs=1 seek=20 conv=notrunc 2>/dev/null"
       " && touch -r keep b.pdf && rm keep");
    // dd overwrites one byte at offset 20 without cutting the file, and touch -r puts the old time
    // back. Size and time are then equal to those in the index, so the rescan reports no change.
    EXPECT_FALSE(lib.rescan());
    // A rename, even of the letter case alone, is a new document.
    sh("mv " + quote((lib_ / "b.pdf").string()) + " " + quote((lib_ / "B.pdf").string()));
    EXPECT_TRUE(lib.rescan());
    // The old id goes away with its path and is not given to the new one: B.pdf gets d4 and starts
    // again at version 1.
    EXPECT_FALSE(lib.index().docs.contains("d3"));
    EXPECT_EQ(lib.index().docs.at("d4").path, "B.pdf");
    EXPECT_EQ(lib.index().docs.at("d4").version, 1u);
}

TEST_F(LibraryFolder, AFolderThatCannotBeReadKeepsItsDocuments) {
    // The library is opened while Sub can still be read, so that d1 is known before the folder is
    // closed.
    Library lib = Library::open(lib_);
    sh("chmod 000 " + quote((lib_ / "Sub").string()));
    // Root reads every folder: as root, the rescan runs in a child that has become nobody.
    const pid_t pid = ::fork();
    // The child reports through its exit code: 0 when nothing changed and d1 is still there, 1
    // when that fails, 3 when it could not become nobody, 4 when the rescan threw. It leaves with
    // _exit, which runs no destructors; otherwise it would delete the scratch folder that the
    // parent still uses.
    if (pid == 0) {
        // The group is dropped first, since a process that has given up root by setuid may no
        // longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        bool changed = true;
        try {
            changed = lib.rescan();
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(!changed && lib.index().docs.contains("d1") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code to read, so this is checked before the code is
    // looked at.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop to nobody here, so chmod 000 does not stop reads";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Sub has to be readable again, or a user other than root could not delete the moved folder
    // below.
    sh("chmod 755 " + quote((lib_ / "Sub").string()));
    // A library folder that is gone: the rescan is skipped and nothing is dropped.
    fs::rename(lib_, scratch_.path() / "moved");
    fs::remove_all(scratch_.path() / "moved");
    EXPECT_FALSE(lib.rescan());
    // The parent's own copy of the library still has all three documents, because the child's
    // rescan ran on a copy of the memory made by fork.
    EXPECT_EQ(lib.index().docs.size(), 3u);
}

TEST_F(LibraryFolder, ADamagedIndexIsSetAsideAndIdsContinueAboveTheOldOnes) {
    { Library lib = Library::open(lib_); }
    // The empty folder for d7 is the highest trace of an old id on disk. With the index
    // unreadable, numbering goes on above it: d8, d9 and d10, in byte order of the paths. Starting
    // from d1 again would tie new documents to the old versions and histories of others.
    const fs::path state = lib_ / ".vellumo-share";
    fs::create_directories(state / "versions" / "d7");
    { std::ofstream(state / "index.json") << "{\"next\": 3, \"docs\": {"; }
    testing::internal::CaptureStderr();
    Library lib = Library::open(lib_);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(paths_by_id(lib),
              (std::map<std::string, std::string>{{"d10", "b.pdf"}, {"d8", "Sub/c.pdf"}, {"d9", "a.pdf"}}));
    // The damaged file is renamed, not deleted, and there is just one of them. The output of sh
    // keeps its line end, hence "1\n".
    EXPECT_EQ(sh("ls " + quote(state.string()) + " | grep -c '^index.json.damaged-'"), "1\n");
}

TEST_F(LibraryFolder, StoredFilesAreWhatPythonWrites) {
    // This name brings quotation marks and letters outside ASCII into the index. It also moves the
    // ids: "Café…" sorts before "Sub/c.pdf", so here d1 is the new file and d2 is Sub/c.pdf.
    test::qpdf_empty(lib_ / "Café «ünï» \"q\".pdf");
    Library lib = Library::open(lib_);
    lib.save_document_version("d2", 1, pdf_, "Zoë", SaveDetails{"save", std::nullopt, std::nullopt});
    const fs::path state = lib_ / ".vellumo-share";
    // After the save, the index and d2's history hold the name "Zoë", while d1's history has the
    // single row of the first scan.
    for (const fs::path& file : {state / "index.json", state / "history" / "d2.json", state / "history" / "d1.json"}) {
        const std::string python =
            sh("python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], "
               "encoding=\"utf-8\")), indent=2, ensure_ascii=False))' " +
               quote(file.string()));
        // The comparison is byte for byte, so it covers the indent, the order of keys, unescaped
        // letters and the absence of a line end at the end of the file.
        EXPECT_EQ(test::file_text(file), python) << file;
    }
}

TEST_F(LibraryFolder, AddingNamesTheFileSafelyAndNeverReplacesOne) {
    Library lib = Library::open(lib_);
    struct Row {
        std::string given;
        std::string stored;
    };
    // The rows depend on their order, since each stored file takes a name from the ones after it.
    // The part after the last slash or backslash is kept, characters such as ":" and "?" become
    // "_", leading dots go, an empty result becomes "Document", and a missing extension is added.
    // Names are compared without regard to case, so "A.PDF" collides with a.pdf and becomes "A
    // (2).PDF".
    for (const Row& row : std::vector<Row>{{"C:\\Scans\\Report: final?.PDF", "Report_ final_.PDF"},
                                           {"C:\\Scans\\Report: final?.PDF", "Report_ final_ (2).PDF"},
                                           {"Report_ final_.PDF", "Report_ final_ (3).PDF"},
                                           {"..hidden.pdf", "hidden.pdf"},
                                           {" . . ", "Document.pdf"},
                                           {"notes", "notes.pdf"},
                                           {"A.PDF", "A (2).PDF"},
                                           {"dir/sub/x\x01y.pdf", "x_y.pdf"}}) {
        const DocumentRow added = lib.add_document(row.given, pdf_, "Ann");
        EXPECT_EQ(added.name, row.stored) << row.given;
        EXPECT_EQ(added.folder, "");
        EXPECT_EQ(test::file_bytes(lib_ / row.stored), pdf_) << row.stored;
    }
    // An indexed path whose file has gone from the disk still takes the name.
    fs::remove(lib_ / "notes.pdf");
    // The index still lists notes.pdf, and a free name has to be free both there and on disk.
    // Otherwise two entries could end up with one path.
    EXPECT_EQ(lib.add_document("NOTES.pdf", pdf_, "Ann").name, "NOTES (2).pdf");
    // What counts as PDF data.
    Bytes late(600, 'x');
    // The marker starts at offset 600, so data in front of it is accepted.
    late.insert(late.end(), {'%', 'P', 'D', 'F', '-', '1'});
    EXPECT_EQ(error_key([&] { lib.add_document("late.pdf", late, "Ann"); }), "ok");
    Bytes too_late(1020, 'x');
    // Here the six marker bytes take the offsets 1020 to 1025, which is too late to be accepted.
    too_late.insert(too_late.end(), {'%', 'P', 'D', 'F', '-', '1'});
    EXPECT_EQ(error_key([&] { lib.add_document("later.pdf", too_late, "Ann"); }), "share.library.notPdf");
    // The refusal comes before anything is written under the new name.
    EXPECT_FALSE(fs::exists(lib_ / "later.pdf"));
    // The writer itself never replaces a name that appeared meanwhile.
    const LibraryDir dir = LibraryDir::open_path(lib_);
    // Goes straight to the writer, past the search for a free name. The answer false means that
    // the name was taken, and the bytes checked next show that a.pdf kept its content.
    EXPECT_FALSE(dir.write_new_file("a.pdf", pdf_));
    EXPECT_NE(test::file_bytes(lib_ / "a.pdf"), pdf_);
}

TEST_F(LibraryFolder, SavesKeepTwentyOldVersionsAndEightyHistoryRows) {
    Library lib = Library::open(lib_);
    const fs::path versions = lib_ / ".vellumo-share" / "versions" / "d2";
    fs::create_directories(versions);
    // None of these names has the form of a stored version, although two of them start with a
    // number. Pruning has to leave them alone.
    sh("cd " + quote(versions.string()) + " && echo x > 1000.txt && echo x > notes.txt && echo x > 7.log");
    std::uint64_t v = 1;
    // Each save passes the version the one before it returned, as a stale number would be refused.
    // Starting at 1, 81 saves end at version 82 and leave the old versions 1 to 81 behind.
    for (int i = 0; i < 81; ++i) {
        // The markup carries the number of the version it was given against. That version is the
        // one the save turns into an old one, so the markup is stored beside it.
        const auto markup = std::vector<FreeValue>{FreeValue{{"id", "m"}, {"v", v}}};
        v = lib.save_document_version("d2", v, pdf_, "Ann", SaveDetails{"save", std::nullopt, markup}).version;
    }
    EXPECT_EQ(v, 82u);
    std::string kept = sh("cd " + quote(versions.string()) + " && ls | LC_ALL=C sort | tr '\\n' ' '");
    std::string expected;
    std::vector<std::string> names{"1000.txt", "7.log", "notes.txt"};
    // Twenty of the 81 old versions stay: 62 to 81, each as a PDF and a markup file.
    for (int n = 62; n <= 81; ++n) {
        names.push_back(std::to_string(n) + ".pdf");
        names.push_back(std::to_string(n) + ".markup.json");
    }
    // Sorting by bytes matches the LC_ALL=C sort used for the listing; by number the order would
    // differ.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) expected += n + " ";
    EXPECT_EQ(kept, expected);
    const auto stored = lib.read_history("d2");
    ASSERT_EQ(stored.size(), 80u);
    // Of the rows for versions 1 to 82 the newest 80 are kept, so 1 and 2 are gone. The stored
    // file runs from the oldest to the newest.
    EXPECT_EQ(stored.front().version, 3u);
    EXPECT_EQ(stored.back().version, 82u);
    const auto rows = lib.list_history_rows("d2");
    ASSERT_EQ(rows.size(), 80u);
    // The listed rows run the other way, newest first, so row k holds version 82 - k: row 20 is
    // version 62 and row 21 is version 61.
    EXPECT_TRUE(rows.front().current);
    EXPECT_TRUE(rows.front().available);
    EXPECT_TRUE(rows[20].available);   // version 62
    EXPECT_FALSE(rows[21].available);  // version 61, pruned
    EXPECT_EQ(lib.read_version_markup("d2", 70), (std::vector<FreeValue>{FreeValue{{"id", "m"}, {"v", 70}}}));
    // Version 5 still has its history row, but its file was pruned, so opening it gives an error
    // of its own.
    EXPECT_EQ(error_key([&] { lib.open_old_version("d2", 5); }), "share.history.gone");
    // Version 82 is the current one and can be opened as well, although it has no file among the
    // old versions.
    EXPECT_EQ(lib.open_old_version("d2", 82), pdf_);
    // A file copied in by hand is listed with an empty kind; 12.PDF is not.
    sh("cd " + quote(versions.string()) + " && cp 70.pdf 3.pdf && cp 70.pdf 5.PDF");
    const auto again = lib.list_history_rows("d2");
    // Version 5 lost no row, so 3.pdf and 5.PDF must both leave the count at 80: a version is
    // listed once, whether it is known from a row, a file or both.
    EXPECT_EQ(again.size(), 80u);  // version 3 has a stored row already
}

TEST_F(LibraryFolder, StaleSavesNameTheirWriter) {
    Library lib = Library::open(lib_);
    lib.save_document_version("d2", 1, pdf_, "Ann", SaveDetails{"save", std::nullopt, std::nullopt});
    // Bob's save is based on version 1 while the index is at 2 through Ann's save, so the error
    // can name her.
    EXPECT_EQ(error_key([&] { lib.save_document_version("d2", 1, pdf_, "Bob", SaveDetails{"save"}); }),
              "share.library.staleBy");
    sh("touch -d '2022-01-01' " + quote((lib_ / "a.pdf").string()));
    // Version 2 matches the index this time, but the file on disk has a new time. Nobody is known
    // for that change, so the error has no name in it.
    EXPECT_EQ(error_key([&] { lib.save_document_version("d2", 2, pdf_, "Bob", SaveDetails{"save"}); }),
              "share.library.stale");
    // Takes the touched file into the index as version 3, which is why the last save below is
    // based on 3 and fails for the missing file, not for a stale number.
    EXPECT_TRUE(lib.take_disk_change());
    fs::remove(lib_ / "a.pdf");
    EXPECT_EQ(error_key([&] { lib.save_document_version("d2", 3, pdf_, "Bob", SaveDetails{"save"}); }),
              "share.library.notFound");
}

TEST_F(LibraryFolder, LinksInTheLibraryAreNeverFollowed) {
    Library lib = Library::open(lib_);
    const fs::path outside = scratch_.path() / "outside.json";
    { std::ofstream(outside) << "precious"; }
    const fs::path history = lib_ / ".vellumo-share" / "history" / "d2.json";
    fs::remove(history);
    // The history file becomes a link to a file outside the library. A save that wrote through it
    // would destroy "precious"; replacing the name by a rename removes the link itself.
    fs::create_symlink(outside, history);
    lib.save_document_version("d2", 1, pdf_, "Ann", SaveDetails{"save"});
    EXPECT_EQ(test::file_text(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(history));
    // A state folder that is a link is refused.
    Scratch other;
    const fs::path lib2 = other.path() / "lib";
    test::qpdf_empty(lib2 / "x.pdf");
    fs::create_directories(other.path() / "elsewhere");
    fs::create_symlink(other.path() / "elsewhere", lib2 / ".vellumo-share");
    // The message is checked here, not the key, so the exception is caught directly instead of
    // through error_key.
    try {
        Library::open(lib2);
        ADD_FAILURE() << "a linked state folder was opened";
    } catch (const CommandError& e) {
        EXPECT_EQ(e.message, "the library could not be read or written: the state folder .vellumo-share is a link");
    }
    // The refusal has to come before the first write, or state files would have landed in the
    // folder behind the link.
    EXPECT_TRUE(fs::is_empty(other.path() / "elsewhere"));
}

TEST_F(LibraryFolder, WritesGoThroughAnExclusiveHiddenFileThatIsFlushedAndRenamed) {
    // The order of the redirections matters: standard error goes to the pipe first, and standard
    // output is thrown away after that. What is read back is the trace, without the answers of the
    // tool.
    const std::string trace =
        sh("strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync " + quote(VELLUMO_LIBRARY_TOOL) + " save " +
           quote(lib_.string()) + " " + quote((scratch_.path() / "v.pdf").string()) + " 1 2>&1 >/dev/null");
    for (const std::string name : {"Sub/c.pdf", "index.json", "d1.json"}) {
        // The trace shows bare file names, so the folder part is dropped. For a name without a
        // slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string file = name.substr(name.rfind('/') + 1);
        // The rename onto the file names the short random temporary it came from.
        const auto target = trace.rfind(", \"" + file + "\") = 0");
        // The last match is used because index.json and d1.json are also written when the tool
        // opens the library for the first time.
        ASSERT_NE(target, std::string::npos) << name << "\n" << trace;
        // Finds the start of the line that holds the rename; on the first line npos + 1 again
        // gives 0.
        const auto line = trace.rfind('\n', target) + 1;
        ASSERT_NE(trace.substr(line, target - line).find("rename"), std::string::npos) << trace;
        const auto quote_at = trace.find("\".vellumo-saving-", line);
        ASSERT_LT(quote_at, target) << trace;
        // Both quotation marks are part of `temp`, so the later search finds the full name and not
        // a longer one that contains it.
        const std::string temp = trace.substr(quote_at, trace.find('"', quote_at + 1) - quote_at + 1);
        // The random part is 16 characters long whatever the document is called, so the length of
        // the temporary name does not grow with the name of the file.
        EXPECT_EQ(temp.size(), std::string("\".vellumo-saving-0123456789abcdef\"").size());
        const auto open = trace.find(temp + ", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC");
        // O_EXCL makes the open fail if the name exists, and O_NOFOLLOW refuses a link. A missing
        // open fails here too, since npos is greater than every position.
        ASSERT_LT(open, line) << name << "\n" << trace;
        const auto sync = trace.find("fsync(", open);
        // The data has to reach the disk before the rename does. After a power loss the new name
        // could otherwise stand for a file without its content.
        EXPECT_LT(sync, line);
        EXPECT_NE(trace.find("fsync(", target), std::string::npos) << "the folder is flushed after the rename";
    }
}

TEST_F(LibraryFolder, KilledSavesLoseNothingThatWasAnsweredAsSaved) {
    std::uint64_t answered = 1;
    // Six rounds kill the tool after 0.3 to 0.8 seconds, so that the kills fall at different
    // points. It is asked for a million saves, far more than it can finish by then.
    for (int round = 0; round < 6; ++round) {
        const std::string out = sh("(timeout -s KILL 0." + std::to_string(3 + round) + " " +
                                   quote(VELLUMO_LIBRARY_TOOL) + " save " + quote(lib_.string()) + " " +
                                   quote((scratch_.path() / "v.pdf").string()) + " 1000000) 2>/dev/null || true");
        std::istringstream lines(out);
        std::string word;
        std::uint64_t v = 0;
        while (lines >> word >> v) answered = std::max(answered, v);
        Library lib = Library::open(lib_);
        const Entry& e = lib.index().docs.at("d1");
        // The version may be higher than the last answer, because a save can be complete before
        // its answer is printed. It must not be lower.
        EXPECT_GE(e.version, answered) << "round " << round;
        EXPECT_EQ(test::file_bytes(lib_ / "Sub" / "c.pdf"), pdf_);
        sh("qpdf --check " + quote((lib_ / "Sub" / "c.pdf").string()) + " >/dev/null");
        // The next round continues from the version found on reopening, which includes a save that
        // was complete but unanswered.
        answered = e.version;
    }
    // Shows that saves did get through; with none, the checks in the loop would prove little.
    EXPECT_GT(answered, 1u);
}

TEST_F(LibraryFolder, AKillBetweenTheDocumentAndTheIndexKeepsWhoSaved) {
    // The tool saves the document d1, Sub/c.pdf, under the person "tool".
    const std::string tool = quote(VELLUMO_LIBRARY_TOOL) + " save ";
    const std::string pdf = quote((scratch_.path() / "v.pdf").string());
    { Library::open(lib_); }
    // Which rename puts the document in place, counted on a copy of the library.
    sh("cp -a " + quote(lib_.string()) + " " + quote((scratch_.path() / "copy").string()));
    // The library was opened before it was copied, so the renames of the first scan are over.
    // Those counted here then match the ones the real run will make.
    std::istringstream trace(sh("strace -f -qq -e trace=renameat " + tool + quote((scratch_.path() / "copy").string()) +
                                " " + pdf + " 1 2>&1 >/dev/null"));
    int at = 0;
    for (std::string line; std::getline(trace, line);) {
        if (line.find("renameat(") == std::string::npos) continue;
        ++at;
        // Stops at the rename that puts c.pdf in place; `at` is then its number, counted from 1 as
        // strace counts for "when=".
        if (line.find("\"c.pdf\") = 0") != std::string::npos) break;
    }
    ASSERT_GT(at, 0);
    // The saver is killed as the next rename (the index's) starts: the new file is
    // in place, the index and the history still say version 1.
    sh("strace -f -qq -e trace=renameat -e inject=renameat:signal=SIGKILL:when=" + std::to_string(at + 1) + " " + tool +
       quote(lib_.string()) + " " + pdf + " 1 >/dev/null 2>&1 || true");
    // Confirms that the kill came after the document's rename. Had it come earlier, the recovery
    // checked below would not have been put to use.
    ASSERT_EQ(test::file_bytes(lib_ / "Sub" / "c.pdf"), pdf_);
    Library lib = Library::open(lib_);
    // Opening the library completes the interrupted save from the journal. Without that, the new
    // bytes would look like a change made on disk, with no person and the kind "disk".
    const Entry& e = lib.index().docs.at("d1");
    EXPECT_EQ(e.version, 2u);
    EXPECT_EQ(e.updated_by, "tool") << "the save's person, not a change on disk by nobody";
    const auto rows = lib.read_history("d1");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().version, 2u);
    EXPECT_EQ(rows.back().saved_by, "tool");
    EXPECT_EQ(rows.back().kind, "save");
    EXPECT_TRUE(fs::is_empty(lib_ / ".vellumo-share" / "saving")) << "the journal is used up";
    // A later change by another program is a change on disk again.
    sh("qpdf --empty " + quote((lib_ / "Sub" / "c.pdf").string()));
    ASSERT_TRUE(lib.rescan());
    EXPECT_EQ(lib.read_history("d1").back().kind, "disk");
    // A used-up journal must not give its person to a later change that has nothing to do with the
    // save.
    EXPECT_FALSE(lib.index().docs.at("d1").updated_by);
}

TEST_F(LibraryFolder, OldVersionsAreKeptByCountAndByBytesAsSet) {
    Library lib = Library::open(lib_);
    const fs::path versions = lib_ / ".vellumo-share" / "versions" / "d2";
    // Lists the old versions on disk by number; the sort is needed because a directory is read in
    // no fixed order.
    const auto kept = [&] {
        std::vector<std::uint64_t> numbers;
        for (const auto& e : fs::directory_iterator(versions))
            if (e.path().extension() == ".pdf") numbers.push_back(std::stoull(e.path().stem().string()));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    struct Case {
        VersionLimits limits;
        std::size_t newest_kept;  // of the ten old versions ten saves leave
    };
    const std::uint64_t one = pdf_.size();
    // A version is kept while both limits allow it, so the tighter one decides. With room for two
    // and a half copies, two are kept though the count allows twenty; with room for ten copies and
    // a count of one, one is kept.
    const std::vector<Case> cases{
        {{3, std::nullopt}, 3},
        {{20, 2 * one + one / 2}, 2},  // two of them fit in the bytes
        {{1, 10 * one}, 1},
        {{20, one / 2}, 0},  // not even one fits
        {{}, 10},            // 20 and no byte limit
    };
    // A first save, so that every old version below is a copy of pdf_.
    std::uint64_t v = lib.save_document_version("d2", 1, pdf_, "Ann", SaveDetails{"save"}).version;
    for (const Case& c : cases) {
        lib.set_version_limits(c.limits);
        // Clears what the last case left, so that each case starts from an empty folder. The saves
        // that follow have to make it again.
        fs::remove_all(versions);
        const std::uint64_t first = v;
        for (int i = 0; i < 10; ++i) v = lib.save_document_version("d2", v, pdf_, "Ann", SaveDetails{"save"}).version;
        std::vector<std::uint64_t> expected;
        // Ten saves from version `first` leave the old versions first to first + 9. In the first
        // case `first` is 2, so these are 2 to 11, and the three newest are 9, 10 and 11.
        for (std::uint64_t n = first + 10 - c.newest_kept; n < first + 10; ++n) expected.push_back(n);
        EXPECT_EQ(kept(), expected) << c.limits.versions;
    }
}

TEST_F(LibraryFolder, AKillAtAnyRenameOfASaveLeavesEveryVersionWithItsRow) {
    const std::string tool = quote(VELLUMO_LIBRARY_TOOL) + " save ";
    const std::string pdf = quote((scratch_.path() / "v.pdf").string());
    { Library::open(lib_); }
    const fs::path base = scratch_.path() / "base";
    // Every round starts from a copy of this opened but unsaved library, so no kill affects the
    // next round.
    sh("cp -a " + quote(lib_.string()) + " " + quote(base.string()));
    // The renames of one save, counted on a copy: the document's, the history's, the
    // index's.
    const fs::path counted = scratch_.path() / "counted";
    sh("cp -a " + quote(base.string()) + " " + quote(counted.string()));
    std::istringstream trace(
        sh("strace -f -qq -e trace=renameat " + tool + quote(counted.string()) + " " + pdf + " 1 2>&1 >/dev/null"));
    std::vector<std::string> renames;
    for (std::string line; std::getline(trace, line);)
        if (line.find("renameat(") != std::string::npos) renames.push_back(line);
    // With fewer renames than this, the loop below would not reach the document, the history and
    // the index.
    ASSERT_GE(renames.size(), 3u);
    const auto index_at = std::find_if(renames.begin(), renames.end(), [](const std::string& l) {
        return l.find("\"index.json\")") != std::string::npos;
    });
    ASSERT_NE(index_at, renames.end());
    // Maps each version in the stored history of d1 to its person, so a missing row and a row
    // without a person can be told apart.
    const auto rows_of = [](const Library& lib) {
        std::map<std::uint64_t, std::optional<std::string>> by;
        for (const HistoryEntry& r : lib.read_history("d1")) by[r.version] = r.saved_by;
        return by;
    };
    // Counts from 1, as strace does; the matching line in `renames` is therefore at - 1.
    for (std::size_t at = 1; at <= renames.size(); ++at) {
        const fs::path lib_path = scratch_.path() / ("kill" + std::to_string(at));
        sh("cp -a " + quote(base.string()) + " " + quote(lib_path.string()));
        // A first save that ends, then a second one killed as its rename `at` starts.
        sh(tool + quote(lib_path.string()) + " " + pdf + " 1 >/dev/null");
        sh("strace -f -qq -e trace=renameat -e inject=renameat:signal=SIGKILL:when=" + std::to_string(at) + " " + tool +
           quote(lib_path.string()) + " " + pdf + " 1 >/dev/null 2>&1 || true");
        const std::string where = "killed at " + renames[at - 1];
        {
            Library lib = Library::open(lib_path);
            const std::uint64_t version = lib.index().docs.at("d1").version;
            // The finished first save gave version 2. The killed one either left no trace in the
            // index, or is completed to version 3 on opening.
            EXPECT_TRUE(version == 2 || version == 3) << where;
            const auto rows = rows_of(lib);
            // Version 1 is left out: the first scan found it, so it has no person.
            for (std::uint64_t v = 2; v <= version; ++v) {
                ASSERT_TRUE(rows.contains(v)) << "version " << v << " has no row, " << where;
                EXPECT_EQ(rows.at(v), "tool") << "version " << v << ", " << where;
            }
            // And the next save, after the restart, keeps them.
            lib.save_document_version("d1", version, pdf_, "Ann", SaveDetails{"save"});
        }
        // The library is opened anew to read what the last save wrote to disk, not what the object
        // before it held in memory.
        Library lib = Library::open(lib_path);
        const std::uint64_t version = lib.index().docs.at("d1").version;
        const auto rows = rows_of(lib);
        for (std::uint64_t v = 2; v <= version; ++v) {
            ASSERT_TRUE(rows.contains(v)) << "version " << v << " has no row after the next save, " << where;
            EXPECT_EQ(rows.at(v), v == version ? "Ann" : "tool") << "version " << v << ", " << where;
        }
        const auto listed = lib.list_history_rows("d1");
        // A version known from its file alone is listed with an empty kind, so this shows that no
        // old version has lost its row.
        for (const HistoryEntry& r : listed)
            if (r.version >= 2) EXPECT_TRUE(r.saved_by && r.saved_at && !r.kind.empty()) << r.version << ", " << where;
    }
}

TEST_F(LibraryFolder, AKillAtAnyRenameOfAnAddLeavesNoDocumentOrOneAddedByItsPerson) {
    const std::string tool = quote(VELLUMO_LIBRARY_TOOL) + " add ";
    const std::string pdf = quote((scratch_.path() / "v.pdf").string());
    { Library::open(lib_); }
    const fs::path base = scratch_.path() / "base";
    sh("cp -a " + quote(lib_.string()) + " " + quote(base.string()));
    // The renames of one add, counted on a copy for each call that renames: the
    // journal's, the document's (renameat2, never over a file), the history's, the
    // index's, the journal's removal is an unlink.
    std::vector<std::pair<std::string, std::string>> renames;  // (call, line)
    // Each call is traced in a run of its own, because the kill below also counts a single kind of
    // call. One list over both would give numbers that do not fit.
    for (const std::string call : {"renameat", "renameat2"}) {
        const fs::path counted = scratch_.path() / ("counted-" + call);
        sh("cp -a " + quote(base.string()) + " " + quote(counted.string()));
        std::istringstream trace(sh("strace -f -qq -e trace=" + call + " " + tool + quote(counted.string()) + " " +
                                    pdf + " New.pdf 2>&1 >/dev/null"));
        for (std::string line; std::getline(trace, line);)
            if (line.find(call + "(") != std::string::npos) renames.emplace_back(call, line);
    }
    ASSERT_GE(renames.size(), 3u);
    std::map<std::string, int> nth;
    bool some_kept = false, some_gone = false;
    for (const auto& [call, line] : renames) {
        // The number of this rename among those of the same call: the map starts each call at 0,
        // so the first one gets 1.
        const int at = ++nth[call];
        const fs::path lib_path = scratch_.path() / ("kill-" + call + "-" + std::to_string(at));
        sh("cp -a " + quote(base.string()) + " " + quote(lib_path.string()));
        sh("strace -f -qq -e trace=" + call + " -e inject=" + call + ":signal=SIGKILL:when=" + std::to_string(at) +
           " " + tool + quote(lib_path.string()) + " " + pdf + " New.pdf >/dev/null 2>&1 || true");
        const std::string where = "killed at " + line;
        Library lib = Library::open(lib_path);
        // A copy of the paths, so `added` stays valid when another document is added further down.
        const auto ids = paths_by_id(lib);
        const auto added = std::find_if(ids.begin(), ids.end(), [](const auto& p) { return p.second == "New.pdf"; });
        // Whether the file is in place decides what must be true. Without it there may be neither
        // an entry nor a history; with it the add has to be completed. The three documents of the
        // fixture make d4 the id in question.
        if (!fs::exists(lib_path / "New.pdf")) {
            some_gone = true;
            EXPECT_EQ(added, ids.end()) << where;
            EXPECT_EQ(lib.read_history("d4").size(), 0u) << where;
        } else {
            some_kept = true;
            ASSERT_NE(added, ids.end()) << where;
            EXPECT_EQ(added->first, "d4") << where;
            EXPECT_EQ(lib.index().docs.at("d4").updated_by, "tool") << where;
            const auto rows = lib.list_history_rows("d4");
            ASSERT_EQ(rows.size(), 1u) << where;
            EXPECT_EQ(rows[0].version, 1u) << where;
            EXPECT_EQ(rows[0].saved_by, "tool") << "added by its person, not found by nobody, " << where;
            EXPECT_EQ(rows[0].kind, "added") << where;
        }
        // The folder may be missing when the kill came very early, and reading a missing folder
        // would throw.
        if (fs::exists(lib_path / ".vellumo-share" / "saving"))
            for (const auto& f : fs::directory_iterator(lib_path / ".vellumo-share" / "saving"))
                EXPECT_NE(f.path().extension(), ".json") << "the journal is used up, " << where;
        // The next add after the restart has a history of its own (and d4 only when
        // the kill left nothing under it).
        const DocumentRow next = lib.add_document("Other.pdf", pdf_, "Ann");
        if (added != ids.end()) EXPECT_NE(next.id, "d4") << where;
        const auto rows = lib.list_history_rows(next.id);
        // One row means that the new document inherited nothing from the killed add, even when it
        // takes over the id d4.
        ASSERT_EQ(rows.size(), 1u) << where;
        EXPECT_EQ(rows[0].saved_by, "Ann") << where;
    }
    EXPECT_TRUE(some_kept && some_gone) << "kills both before and after the document's file";
}

TEST_F(LibraryFolder, AFullDiskIsNamedAsSuchAndTheDocumentIsKept) {
    // Mounting needs rights that many machines do not give to a test, so a failed try skips it.
    if (std::system("unshare --mount true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
    const fs::path big = scratch_.path() / "big.pdf";
    // A valid PDF header followed by 3,000,000 random bytes: enough to pass as PDF data, and more
    // than the 2,097,152 bytes of the file system it is saved to.
    sh("{ printf '%%PDF-1.4\\n'; head -c 3000000 /dev/urandom; } > " + quote(big.string()));
    const fs::path small = scratch_.path() / "small";
    fs::create_directories(small);
    { Library::open(lib_); }
    // The library on a 2 MiB file system of its own, in a mount namespace of the test's.
    const std::string script = "mount -t tmpfs -o size=2m tmpfs " + quote(small.string()) + " && cp -a " +
                               quote(lib_.string()) + " " + quote((small / "lib").string()) + " && { " +
                               quote(VELLUMO_LIBRARY_TOOL) + " save " + quote((small / "lib").string()) + " " +
                               quote(big.string()) + " 1; echo rc=$?; cmp " +
                               quote((small / "lib" / "Sub" / "c.pdf").string()) + " " +
                               quote((lib_ / "Sub" / "c.pdf").string()) + " && echo kept; }";
    // The mount is private to this shell and goes away with it. Standard error is joined to the
    // output because the message about the full disk is looked for there.
    const std::string out = sh("unshare --mount --propagation private sh -c " + quote(script) + " 2>&1");
    EXPECT_NE(out.find("the disk that holds the office library is full \u2014 make room on it, then try again"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
    // "kept" is printed when cmp finds the document equal to the one in the original library, so
    // the failed save has not touched it.
    EXPECT_NE(out.find("kept"), std::string::npos) << "the document is as it was\n" << out;
}

TEST_F(LibraryFolder, DeepTreesAndLinkLoopsAreBounded) {
    // 300 folders deep: the scan stops at its depth budget and keeps what it knew.
    std::string deep = "deep";
    for (int i = 0; i < 300; ++i) deep += "/f";
    sh("cd " + quote(lib_.string()) + " && mkdir -p " + deep + " && qpdf --empty " + deep +
       "/x.pdf"
       " && qpdf --empty deep/f/y.pdf && ln -s .. deep/f/up && ln -s deep deep/f/f2");
    Library lib = Library::open(lib_);
    std::vector<std::string> paths;
    for (const auto& [id, path] : paths_by_id(lib)) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    // y.pdf lies above the depth limit and is found once, although two links sit beside it. x.pdf,
    // 300 folders further down, is left out.
    EXPECT_EQ(paths, (std::vector<std::string>{"Sub/c.pdf", "a.pdf", "b.pdf", "deep/f/y.pdf"}));
    // The same limit is met on every scan, and stopping there must not count as a change.
    EXPECT_FALSE(lib.rescan());
}

}  // namespace
}  // namespace vellumo::share

namespace vellumo::share {
namespace {

using test::quote;
using test::Scratch;
using test::sh;
namespace fs = std::filesystem;

// Runs `f` on its own thread; when it has not ended after 5 s, `unblock` runs (so
// the test's process can end) and the test fails.
void finishes_soon(const std::function<void()>& f, const std::function<void()>& unblock, const char* what) {
    // The future of std::async waits for its thread when it is destroyed, so a failed check alone
    // would not let the test end. That is why `unblock` has to free a stuck `f` first.
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return";
        unblock();
    }
    // Also throws again, on the test's own thread, whatever `f` threw.
    done.get();
}

// A smaller library with the single document a.pdf, which becomes d1; the PDF to save lies outside
// it, as in LibraryFolder.
class LibraryMends : public ::testing::Test {
protected:
    void SetUp() override {
        lib_ = scratch_.path() / "lib";
        test::qpdf_empty(lib_ / "a.pdf");
        test::gs_pdf(scratch_.path() / "v.pdf", "version");
        pdf_ = test::file_bytes(scratch_.path() / "v.pdf");
    }
    Scratch scratch_;
    fs::path lib_;
    Bytes pdf_;
};

TEST_F(LibraryMends, LongNamesAreCutToFitAndTheirDocumentsCanBeSavedAgain) {
    Library lib = Library::open(lib_);
    std::string cjk;
    for (int i = 0; i < 85; ++i) cjk += "\u6587";  // 255 bytes
    struct Row {
        std::string given;
        std::size_t bytes_at_most;
    };
    // The first name is 85 characters of three bytes each. With ".pdf" at most 83 of them fit, 249
    // + 4 = 253 bytes, as an 84th would give 256. The last name is 251 + 4 = 255 bytes and just
    // fits.
    for (const Row& row : std::vector<Row>{
             {cjk, 255}, {cjk + ".pdf", 255}, {std::string(300, 'x') + ".PDF", 255}, {std::string(251, 'y'), 255}}) {
        DocumentRow added;
        // The time limit turns an endless search for a free name into a failure. There is nothing
        // to unblock, so that function is empty.
        finishes_soon([&] { added = lib.add_document(row.given, pdf_, "Alice"); }, [] {}, "add_document");
        EXPECT_LE(added.name.size(), row.bytes_at_most);
        // A cut inside a three-byte character would leave a name that is not UTF-8, and a scan
        // leaves such names out.
        EXPECT_TRUE(platform::is_valid_utf8(added.name)) << added.name;
        EXPECT_TRUE(fs::is_regular_file(lib_ / added.name)) << added.name;
        // The same name again is numbered, and still fits.
        const DocumentRow again = lib.add_document(row.given, pdf_, "Alice");
        // The number needs room as well: adding " (2)" to a name already at the limit would pass
        // 255 bytes, so the name has to be cut further.
        EXPECT_NE(again.name, added.name);
        EXPECT_NE(again.name.find(" ("), std::string::npos) << again.name;
        // Saving, reading and an old version work on the longest names.
        const DocumentRow saved = lib.save_document_version(again.id, 1, pdf_, "Bob", SaveDetails{"save", {}, {}});
        EXPECT_EQ(saved.version, 2u);
        EXPECT_EQ(lib.read_document(again.id).second, pdf_);
        EXPECT_FALSE(lib.open_old_version(again.id, 1).empty());
    }
    // A document found with a 251-byte name (no room for ".{name}.vellumo-saving").
    const std::string found = std::string(247, 'z') + ".pdf";
    // The name has 247 + 4 = 251 bytes. A temporary name built around it would need 1 + 251 + 15 =
    // 267, more than the usual limit of 255 for a file name.
    fs::copy_file(scratch_.path() / "v.pdf", lib_ / found);
    lib.rescan();
    // Many documents were added before this one, so its id is looked up by its path.
    std::string id;
    for (const auto& [i, e] : lib.index().docs)
        if (e.path == found) id = i;
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(lib.save_document_version(id, 1, pdf_, "Bob", SaveDetails{"save", {}, {}}).version, 2u);
    // Nothing of ours is left behind.
    EXPECT_TRUE(sh("cd " + quote(lib_.string()) + " && find . -name '.vellumo-saving*'").empty());
}

TEST_F(LibraryMends, AFifoInPlaceOfADocumentIsRefusedWithoutBlocking) {
    Library lib = Library::open(lib_);
    const fs::path doc = lib_ / "a.pdf";
    fs::remove(doc);
    ASSERT_EQ(::mkfifo(doc.c_str(), 0644), 0);
    // Opening a FIFO for reading waits until a writer comes. This open for writing frees such a
    // reader; with O_NONBLOCK it fails at once when nobody is reading.
    const auto unblock = [&] {
        const int fd = ::open(doc.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    };
    // Version 1 is the current one, so open_old_version also has to read the document itself and
    // meets the FIFO like the other two.
    for (const auto& [what, step] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"read_document", [&] { lib.read_document("d1"); }},
             {"open_old_version", [&] { lib.open_old_version("d1", 1); }},
             {"save_document_version",
              [&] {
                  lib.save_document_version("d1", 1, pdf_, "Bob", SaveDetails{"save", {}, {}});
              }},
         }) {
        std::string key;
        finishes_soon([&] { key = error_key(step); }, unblock, what);
        EXPECT_NE(key, "ok") << what;
    }
    // The refused save has not replaced the FIFO with a regular file.
    EXPECT_TRUE(fs::is_fifo(doc));
}

TEST_F(LibraryMends, SavingKeepsTheDocumentsMode) {
    Library lib = Library::open(lib_);
    // Changing the mode leaves size and modification time alone, so the save based on version 1 is
    // not stale.
    fs::permissions(lib_ / "a.pdf", fs::perms::owner_read | fs::perms::owner_write);
    lib.save_document_version("d1", 1, pdf_, "Bob", SaveDetails{"save", {}, {}});
    EXPECT_EQ(sh("stat -c %a " + quote((lib_ / "a.pdf").string())), "600\n");
    // A second mode shows that the mode is taken from the document. The save puts a new file in
    // its place, which would otherwise have the mode it was created with.
    fs::permissions(lib_ / "a.pdf", fs::perms(0640));
    lib.save_document_version("d1", 2, pdf_, "Bob", SaveDetails{"save", {}, {}});
    EXPECT_EQ(sh("stat -c %a " + quote((lib_ / "a.pdf").string())), "640\n");
}

TEST_F(LibraryMends, ADamagedHistoryFileIsSetAsideAndBadIdsNameNoFile) {
    Library lib = Library::open(lib_);
    const fs::path history = lib_ / ".vellumo-share" / "history";
    { std::ofstream(history / "d1.json") << "{not json"; }
    testing::internal::CaptureStderr();
    // The save reads the history to add its row, finds it damaged, moves it aside and starts a new
    // one. The save itself does not fail.
    lib.save_document_version("d1", 1, pdf_, "Bob", SaveDetails{"save", {}, {}});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("damaged"), std::string::npos) << log;
    const std::string aside = sh("cd " + quote(history.string()) + " && ls d1.json.damaged-*");
    ASSERT_FALSE(aside.empty());
    // The last character is the line end printed by ls and is cut off to get the file name.
    EXPECT_EQ(test::file_text(history / aside.substr(0, aside.size() - 1)), "{not json");
    // The one row is that of the save; the row of the first scan went aside with the damaged file.
    EXPECT_EQ(lib.read_history("d1").size(), 1u);
    // Ids that are not plain letters and digits name no file.
    for (const std::string& id : std::vector<std::string>{"../d1", "d1.json", "d\u00e91", std::string(65, 'd'), ""})
        EXPECT_FALSE(is_file_safe_document_id(id)) << id;
    EXPECT_TRUE(is_file_safe_document_id("d1"));
    // The hyphen makes "d-1" an id that names no file. Reading its history gives an empty list,
    // while the markup store below answers with an error.
    EXPECT_TRUE(lib.read_history("d-1").empty());
    MarkupStore markup(lib_);
    EXPECT_EQ(error_key([&] { markup.revision("d-1"); }), "share.err.internal");
}

}  // namespace
}  // namespace vellumo::share
