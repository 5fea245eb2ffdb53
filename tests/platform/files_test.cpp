#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace vellumo::platform;
namespace fs = std::filesystem;

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// What a program with the usual umask makes in a folder.
void make_as_another_program(const fs::path& dir) {
    const mode_t old = ::umask(022);
    fs::create_directories(dir / "made" / "later");
    std::ofstream(dir / "made" / "later" / "store.sqlite3") << "x";
    ::umask(old);
}

}  // namespace

TEST(PrivateTree, WhatIsThereAndWhatComesLaterIsTheOwnersAlone) {
    const fs::path top = fs::temp_directory_path() / ("vellumo-private-" + std::to_string(::getpid()));
    fs::remove_all(top);
    ensure_private_dir(top);
    make_as_another_program(top / "before");
    ASSERT_EQ(mode_of(top / "before" / "made"), 0755u);

    make_tree_private(top);
    EXPECT_EQ(mode_of(top), 0700u);
    EXPECT_EQ(mode_of(top / "before" / "made" / "later"), 0700u);
    EXPECT_EQ(mode_of(top / "before" / "made" / "later" / "store.sqlite3"), 0600u);

    // Made after the walk, in the top folder and in a folder that was there:
    // private as made (the temporary folder of the tests keeps ACLs, as ext4,
    // xfs, btrfs and tmpfs do).
    make_as_another_program(top);
    make_as_another_program(top / "before");
    for (const fs::path& dir : {top, top / "before"}) {
        EXPECT_EQ(mode_of(dir / "made"), 0700u) << dir;
        EXPECT_EQ(mode_of(dir / "made" / "later"), 0700u) << dir;
        EXPECT_EQ(mode_of(dir / "made" / "later" / "store.sqlite3"), 0600u) << dir;
    }
    fs::remove_all(top);
}
