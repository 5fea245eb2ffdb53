#include "platform/random.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"

#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <regex>
#include <set>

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
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(std::filesystem::exists(marker));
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
