#include "tools/process.hpp"
#include "platform/random.hpp"
#include "recording_host.hpp"
#include "tools/commands.hpp"
#include "tools/temp_files.hpp"

#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using namespace vellumo::tools;
using namespace std::chrono_literals;

TEST(RunProgram, CollectsOutputStatusAndInput) {
    const auto r = run_program("sh", {"-c", "cat; echo out; echo err >&2; exit 7"},
                               RunOptions{.feed_input = true, .input = "in-", .timeout = 10s});
    EXPECT_EQ(r.exit_status, 7);
    EXPECT_EQ(r.out, "in-out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_FALSE(r.timed_out);
}

// A program's files (gs's working copies, pdftoppm's page pictures) are
// this user's alone, whatever the program's own umask would have made them.
TEST(RunProgram, WhatTheProgramWritesIsPrivate) {
    const auto folder = TempFolder::create();
    const auto file = folder.path() / "page-1.png";
    const auto dir = folder.path() / "pages";
    const auto r = run_program("sh", {"-c", "umask; echo x > \"$0\"; mkdir \"$1\"", file.string(), dir.string()}, {});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "0077\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RunProgram, StandardInputIsEmptyUnlessFed) {
    EXPECT_EQ(run_program("sh", {"-c", "wc -c"}, {}).out, "0\n");
    // A program that stops reading early does not hurt the caller.
    const auto big = std::string(4 << 20, 'x');
    const auto r = run_program("sh", {"-c", "head -c 1 >/dev/null; exit 0"},
                               RunOptions{.feed_input = true, .input = big, .timeout = 10s});
    EXPECT_EQ(r.exit_status, 0);
}

TEST(RunProgram, ArgumentsReachTheProgramUnchanged) {
    const auto r = run_program("printf", {"%s|", "-x", "a b", "$HOME", "@file", ";rm"}, {});
    EXPECT_EQ(r.out, "-x|a b|$HOME|@file|;rm|");
}

TEST(RunProgram, MissingProgramIsAStartError) {
    for (const char* p : {"/nonexistent/qpdf", "vellumo-no-such-program"}) {
        try {
            run_program(p, {"--version"}, {});
            FAIL() << p;
        } catch (const StartError& e) {
            EXPECT_STREQ(e.what(), "No such file or directory");
        }
    }
}

TEST(RunProgram, TimeOutKillsTheProgramAndItsChildren) {
    fixtures::Scratch s;
    const auto marker = (s.dir / "survivor").string();
    const auto start = std::chrono::steady_clock::now();
    // The grandchild holds the output pipe open and would write the marker later.
    const auto r =
        run_program("sh", {"-c", "(sleep 3; touch " + marker + ") & sleep 30"}, RunOptions{.timeout = 300ms});
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.exit_status, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 25s) << "ended at its time-out, not at its end";
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

namespace {

// Waits up to 10 s for a process to write its pid into `file`.
pid_t pid_written_to(const std::filesystem::path& file) {
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(file);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// Whether a process of the group (or the process) is still alive: zombies,
// which hold nothing and wait only to be reaped, do not count.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool group_alive(pid_t group) {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (::getpgid(pid) == group && alive(pid)) return true;
    }
    return false;
}

bool gone_within(const std::function<bool()>& still_there, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (still_there())
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(20ms);
    return true;
}

// A shell that notes its pid, leaves two grandchildren sleeping in the
// background (holding its output open) and then runs `then`.
std::vector<std::string> shell_with_grandchildren(const std::filesystem::path& pid_file, const std::string& then) {
    return {"-c", "echo $$ > '" + pid_file.string() + "'; sleep 60 & sleep 60 & " + then};
}

}  // namespace

// However a run ends, nothing of its process group is left running.
TEST(RunProgram, NoProcessOfTheGroupOutlivesTheRun) {
    enum class End { Exit, TimeOut, Cancel, EarlyCancel, MemoryLimit };
    const struct {
        End end;
        const char* then;
        RunOptions options;
    } cases[] = {
        {End::Exit, "exit 3", {.timeout = 20s}},
        {End::TimeOut, "sleep 60", {.timeout = 500ms}},
        {End::Cancel, "sleep 60", {.timeout = 20s}},
        {End::EarlyCancel, "sleep 60", {.timeout = 20s}},
        // The program's allocation fails under the limit, and it ends with an error of its own.
        {End::MemoryLimit, "exec python3 -c 'bytearray(1 << 30)'", {.timeout = 20s, .memory_limit = 256ull << 20}},
    };
    for (const auto& c : cases) {
        fixtures::Scratch s;
        const auto pid_file = s.dir / "pid";
        const std::string work = "work-" + std::to_string(static_cast<int>(c.end));
        if (c.end == End::EarlyCancel) EXPECT_FALSE(cancel_work(work));
        const auto start = std::chrono::steady_clock::now();
        auto run = std::async(std::launch::async, [&] {
            const WorkScope scope(work);
            return run_program("sh", shell_with_grandchildren(pid_file, c.then), c.options);
        });
        if (c.end == End::EarlyCancel) {
            EXPECT_THROW(run.get(), Cancelled);
            EXPECT_FALSE(std::filesystem::exists(pid_file)) << "the program was started";
            continue;
        }
        const pid_t group = pid_written_to(pid_file);
        ASSERT_GT(group, 0);
        if (c.end == End::Cancel) {
            std::this_thread::sleep_for(200ms);
            EXPECT_TRUE(cancel_work(work));
            EXPECT_THROW(run.get(), Cancelled);
        } else {
            const ProgramRun r = run.get();
            EXPECT_EQ(r.timed_out, c.end == End::TimeOut);
            if (c.end == End::Exit) EXPECT_EQ(r.exit_status, 3);
            if (c.end == End::MemoryLimit) {
                EXPECT_EQ(r.exit_status, 1);
                EXPECT_NE(r.err.find("MemoryError"), std::string::npos) << r.err;
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 55s) << static_cast<int>(c.end);
        EXPECT_TRUE(gone_within([&] { return group_alive(group); }, 30s)) << static_cast<int>(c.end);
    }
}

// kill -9 of the program leaves none of its children running: a helper
// process runs a program through the runner and is killed.
TEST(RunProgram, ChildDiesWithTheProgram) {
    fixtures::Scratch s;
    const auto pid_file = s.dir / "pid";
    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        try {
            run_program("sh", {"-c", "echo $$ > '" + pid_file.string() + "'; exec sleep 60"}, {.timeout = 60s});
        } catch (...) {
        }
        ::_exit(0);
    }
    const pid_t child = pid_written_to(pid_file);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(alive(child));
    ::kill(helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
    EXPECT_TRUE(gone_within([&] { return alive(child); }, 2s));
}

// kill -9 (or SIGTERM) of the program also ends what its child started: a
// grandchild in the child's group (the way LibreOffice's wrapper starts its
// real process) and one that left for a session of its own.
TEST(RunProgram, TheWatcherIsNamedApartFromTheProgram) {
    // Whoever counts the program's instances by its binary tells the watcher apart by name.
    const auto run = run_program("sh", {"-c", "cat /proc/$PPID/comm; readlink /proc/$PPID/exe"}, {.timeout = 10s});
    const std::string name = vellumo::platform::SUPERVISOR_NAME;
    // The watcher is its own small executable (started with posix_spawn), not a copy of this process.
    EXPECT_TRUE(run.out.starts_with(name + "\n/")) << run.out;
    EXPECT_TRUE(run.out.ends_with("/" + name + "\n")) << run.out;
}

TEST(RunProgram, GrandchildrenDieWithTheProgram) {
    const struct {
        const char* name;
        const char* start;  // runs `sleep 60` in the background, its pid in $1
        int signal;
    } cases[] = {
        {"background, kill -9", "sleep 60 & echo $! > \"$1\"; wait", SIGKILL},
        {"own session, kill -9", "setsid sh -c 'echo $$ > \"$0\"; exec sleep 60' \"$1\" & wait", SIGKILL},
        {"background, SIGTERM", "sleep 60 & echo $! > \"$1\"; wait", SIGTERM},
    };
    for (const auto& c : cases) {
        fixtures::Scratch s;
        const auto pid_file = s.dir / "pid";
        const pid_t helper = ::fork();
        ASSERT_GE(helper, 0);
        if (helper == 0) {
            try {
                run_program("sh", {"-c", c.start, "sh", pid_file.string()}, {.timeout = 60s});
            } catch (...) {
            }
            ::_exit(0);
        }
        const pid_t grandchild = pid_written_to(pid_file);
        ASSERT_GT(grandchild, 0) << c.name;
        EXPECT_TRUE(alive(grandchild)) << c.name;
        ::kill(helper, c.signal);
        ::waitpid(helper, nullptr, 0);
        EXPECT_TRUE(gone_within([&] { return alive(grandchild); }, 3s)) << c.name;
        ::kill(grandchild, SIGKILL);
    }
}

// The program holds none of this process's descriptors but its streams: a
// socket the program closes is closed for its peer while the program runs.
TEST(RunProgram, ProgramHoldsNoDescriptorOfThisProcess) {
    const int opened = ::open("/dev/null", O_RDONLY);
    const int plain = ::fcntl(opened, F_DUPFD, 50);  // not close-on-exec
    ::close(opened);
    ASSERT_GE(plain, 50);
    const auto r = run_program("sh", {"-c", "ls /proc/self/fd"}, {.timeout = 20s});
    ::close(plain);
    EXPECT_EQ(r.exit_status, 0);
    std::set<std::string> fds;
    std::istringstream in(r.out);
    for (std::string fd; in >> fd;) fds.insert(fd);
    // 0, 1, 2 and the one ls opens to read the folder.
    EXPECT_EQ(fds.count(std::to_string(plain)), 0u) << r.out;
    EXPECT_LE(fds.size(), 4u) << r.out;
}

TEST(RunProgram, KillRunningProgramsEndsEveryGroup) {
    fixtures::Scratch s;
    const auto pid_file = s.dir / "pid";
    auto run = std::async(std::launch::async, [&] {
        return run_program("sh", shell_with_grandchildren(pid_file, "sleep 60"), {.timeout = 20s});
    });
    const pid_t group = pid_written_to(pid_file);
    ASSERT_GT(group, 0);
    kill_running_programs();
    const ProgramRun r = run.get();
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_TRUE(gone_within([&] { return group_alive(group); }, 2s));
}

TEST(RunProgram, WorkNames) {
    for (const char* good :
         {"a", "compress-1b2c_3", "0123456789012345678901234567890123456789012345678901234567890123"})
        EXPECT_TRUE(vellumo::platform::is_work_id(good)) << good;
    for (const char* bad :
         {"", "a b", "../x", "é", "01234567890123456789012345678901234567890123456789012345678901234"})
        EXPECT_FALSE(vellumo::platform::is_work_id(bad)) << bad;
}

// A named work tells the window its stages; a counted stage of many steps
// comes thinned, but with its first and last step; a work without a name
// tells nothing.
TEST(WorkProgress, TellsTheWindowEachStageAndTheEndsOfACountedOne) {
    vellumo::testing::RecordingHost host;
    {
        WorkProgress progress(host, "export-7");
        progress("import");
        for (std::size_t page = 1; page <= 5000; ++page) progress("pages", page, 5000);
        progress("export");
        WorkProgress unnamed(host, "");
        unnamed("import");
        WorkProgress nobody;
        nobody("import");
    }
    const auto events = host.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_LT(events.size(), 1000u) << "the steps of a quick stage are thinned";
    for (const auto& [name, payload] : events) {
        EXPECT_EQ(name, kWorkProgressEvent);
        EXPECT_EQ(payload["workId"], "export-7");
    }
    EXPECT_EQ(events.front().second.dump(), R"({"workId":"export-7","stage":"import","done":0,"total":0})");
    EXPECT_EQ(events[1].second.dump(), R"({"workId":"export-7","stage":"pages","done":1,"total":5000})");
    EXPECT_EQ(events[events.size() - 2].second.dump(),
              R"({"workId":"export-7","stage":"pages","done":5000,"total":5000})");
    EXPECT_EQ(events.back().second.dump(), R"({"workId":"export-7","stage":"export","done":0,"total":0})");
    std::size_t last = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        const std::size_t done = events[i].second["done"];
        EXPECT_GT(done, last);
        last = done;
    }
}

TEST(TempFiles, UuidsAreVersion4AndFresh) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto u = vellumo::platform::random_uuid_v4();
        EXPECT_TRUE(std::regex_match(u, form)) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(TempFiles, FolderIsPrivateAndGoesOnEveryPath) {
    std::filesystem::path kept;
    try {
        auto folder = TempFolder::create();
        kept = folder.path();
        struct stat st {};
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const auto file = folder.name("vellumo_repair_in_", ".pdf");
        EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("vellumo_repair_in_[-0-9a-f]{36}\\.pdf")));
        write_new_file(file, std::string("data"));
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The same name cannot be created twice.
        EXPECT_THROW(write_new_file(file, std::string("again")), std::system_error);
        throw std::runtime_error("leave early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(kept.empty());
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// Only our own unlocked folders go at the next start; the folders of a running
// instance, links, other people's and other names stay.
TEST(TempFiles, StaleFoldersAreRemovedAtStart) {
    fixtures::Scratch base, outside;
    const auto keep_me = outside.dir / "keep-me";
    std::ofstream(keep_me) << "precious";
    const auto folder = [&](const std::string& name, mode_t mode) {
        const auto p = base.dir / name;
        std::filesystem::create_directory(p);
        ::chmod(p.c_str(), mode);
        return p;
    };
    // A run that was killed: its folder (with a link to a file elsewhere) is no longer locked.
    const auto killed = folder("vellumo_4242_Ab3dE9", 0700);
    std::ofstream(killed / "vellumo_gs_in_x.pdf") << "%PDF";
    std::filesystem::create_symlink(keep_me, killed / "link");
    // A running instance's folder, locked by its owner.
    auto live = TempFolder::create_in(base.dir);
    EXPECT_TRUE(std::regex_match(live.path().filename().string(), std::regex("vellumo_[0-9]+_[A-Za-z0-9]{6}")));
    // An earlier version's folder (never locked): only an old one goes.
    const auto old_unlocked = folder("vellumo_Qw3rty", 0700);
    const auto new_unlocked = folder("vellumo_Zx9cvb", 0700);
    const timespec two_days_ago[2] = {{::time(nullptr) - 172800, 0}, {::time(nullptr) - 172800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old_unlocked.c_str(), two_days_ago, 0), 0);
    // Not ours to remove.
    const auto shared_mode = folder("vellumo_77_abcdef", 0755);
    const auto other_name = folder("vellumo_data", 0700);
    std::filesystem::create_directory_symlink(outside.dir, base.dir / "vellumo_78_linked");
    std::ofstream(base.dir / "vellumo_79_aFile1") << "a file";

    // A conversion's folder (it holds a copy of the document) of a killed run,
    // one of a running conversion, and a name that is not one of them.
    const auto killed_conversion = folder("vellumo_convert_0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a", 0700);
    std::ofstream(killed_conversion / "input.pdf") << "%PDF";
    const auto killed_text = folder("vellumo_text_1f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a", 0700);
    auto live_conversion = TempFolder::create_as(base.dir, "vellumo_convert_2f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a");
    EXPECT_THROW(TempFolder::create_as(base.dir, live_conversion.path().filename().string()), std::system_error);
    const auto not_a_conversion = folder("vellumo_convert_notes", 0700);

    EXPECT_EQ(remove_stale_temp_folders(base.dir), 4u);
    EXPECT_FALSE(std::filesystem::exists(killed_conversion));
    EXPECT_FALSE(std::filesystem::exists(killed_text));
    EXPECT_TRUE(std::filesystem::exists(live_conversion.path()));
    EXPECT_TRUE(std::filesystem::exists(not_a_conversion));
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_FALSE(std::filesystem::exists(old_unlocked));
    for (const auto& kept : {live.path(), new_unlocked, shared_mode, other_name, base.dir / "vellumo_79_aFile1"})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(std::filesystem::is_symlink(base.dir / "vellumo_78_linked"));
    EXPECT_TRUE(std::filesystem::exists(keep_me));
    // Once its owner is done with it, the live folder goes too.
    const auto live_path = live.path();
    { TempFolder gone = std::move(live); }
    EXPECT_FALSE(std::filesystem::exists(live_path));
}
