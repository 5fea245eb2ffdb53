/*
 * Checks how the path of a helper program is chosen. resource_dirs derives candidates from the
 * executable's own path, first_existing takes the first one present, and find_tool_program gives
 * the final answer for a known program. When no candidate exists the bare name remains, to be
 * looked up on the PATH.
 */
#include "tools/tool_programs.hpp"

#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

using namespace vellumo::tools;
namespace fs = std::filesystem;

TEST(ToolPrograms, CandidatesInOrder) {
    // The order is the priority. The third candidate starts from the parent of the executable's
    // folder, so it drops out below for an executable in the root.
    EXPECT_EQ(resource_dirs(fs::path("/opt/app/bin/vellumo"), "qpdf"),
              (std::vector<fs::path>{"/opt/app/bin/binaries/qpdf", "/opt/app/bin/resources/binaries/qpdf",
                                     "/opt/app/Resources/binaries/qpdf", "/opt/app/bin/qpdf"}));
    // An executable in the root folder: its folder has no parent.
    EXPECT_EQ(resource_dirs(fs::path("/vellumo"), "gs"),
              (std::vector<fs::path>{"/binaries/gs", "/resources/binaries/gs", "/gs"}));
    // A bare file name has no folder to start from, so there are no candidates.
    EXPECT_TRUE(resource_dirs(fs::path("vellumo"), "gs").empty());
}

TEST(ToolPrograms, FirstExistingCandidateWinsElseTheBareName) {
    fixtures::Scratch s;
    const fs::path exe = s.dir / "app" / "bin" / "vellumo";
    fs::create_directories(exe.parent_path() / "binaries");
    const auto candidates = resource_dirs(exe, "qpdf");
    // The "binaries" folder exists but is still empty, so the bare name is returned.
    EXPECT_EQ(first_existing(candidates, "qpdf"), "qpdf");
    // Files are added from lowest to highest priority, so each new one must win over the one
    // before.
    std::ofstream(exe.parent_path() / "qpdf") << "";
    EXPECT_EQ(first_existing(candidates, "qpdf"), (exe.parent_path() / "qpdf").string());
    std::ofstream(exe.parent_path() / "binaries" / "qpdf") << "";
    EXPECT_EQ(first_existing(candidates, "qpdf"), (exe.parent_path() / "binaries" / "qpdf").string());
    // Any kind of entry counts, a folder too.
    fs::create_directories(exe.parent_path() / "binaries" / "gs");
    EXPECT_EQ(first_existing(resource_dirs(exe, "gs"), "gs"), (exe.parent_path() / "binaries" / "gs").string());
}

TEST(ToolPrograms, TheRealProgramsAreFoundOnThePath) {
    // The test executable has no "binaries" folder beside it.
    EXPECT_EQ(find_tool_program(kQpdf), "qpdf");
    EXPECT_EQ(find_tool_program(kGhostscript), "gs");
}
