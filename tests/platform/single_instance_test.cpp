#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <poll.h>

#include <filesystem>
#include <future>

using namespace vellumo::platform;
namespace fs = std::filesystem;

namespace {

fs::path fresh_dir(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("vellumo-si-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

}  // namespace

TEST(SingleInstance, HandoverRoundTripsAnyBytes) {
    const Handover h{"/home/u/dir|with|bars", {"/usr/bin/vellumo", "a|b.pdf", "", "\xff\xfe.pdf"}};
    const auto back = decode_handover(encode_handover(h));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cwd, h.cwd);
    EXPECT_EQ(back->args, h.args);
    EXPECT_FALSE(decode_handover(""));
    EXPECT_FALSE(decode_handover(std::string("\0\0\0\5ab", 6)));
}

TEST(SingleInstance, LaterLaunchHandsOverToTheRunningOne) {
    const fs::path dir = fresh_dir("handover");
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_EQ(first.outcome(), SingleInstance::Outcome::Primary);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto received = std::async(std::launch::async, [&] {
        pollfd p{first.listen_fd(), POLLIN, 0};
        ::poll(&p, 1, 5000);
        return first.accept_one();
    });
    auto second = SingleInstance::acquire(dir, {"/w", {"/bin/vellumo", "x.pdf"}});
    EXPECT_EQ(second.outcome(), SingleInstance::Outcome::HandedOver);
    auto h = received.get();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->cwd, "/w");
    EXPECT_EQ(h->args, (std::vector<std::string>{"/bin/vellumo", "x.pdf"}));
    fs::remove_all(dir);
}

TEST(SingleInstance, StaleSocketOfACrashedRunIsReplaced) {
    const fs::path dir = fresh_dir("stale");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    { auto crashed = SingleInstance::acquire(dir, {}); }  // lock released, socket file left behind
    ASSERT_TRUE(fs::exists(dir / "instance.sock"));
    auto next = SingleInstance::acquire(dir, {});
    EXPECT_EQ(next.outcome(), SingleInstance::Outcome::Primary);
    fs::remove_all(dir);
}

TEST(SingleInstance, LockHeldButNobodyAnsweringRunsAlone) {
    const fs::path dir = fresh_dir("alone");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    Fd holder(::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    auto me = SingleInstance::acquire(dir, {"/", {"p"}}, std::chrono::milliseconds(200));
    EXPECT_EQ(me.outcome(), SingleInstance::Outcome::Alone);
    fs::remove_all(dir);
}

TEST(SingleInstance, RefusesAFolderThatIsALink) {
    const fs::path target = fresh_dir("target");
    const fs::path link = fresh_dir("link");
    fs::create_directories(target);
    fs::create_directory_symlink(target, link);
    auto me = SingleInstance::acquire(link, {});
    EXPECT_EQ(me.outcome(), SingleInstance::Outcome::Alone);
    EXPECT_FALSE(fs::exists(target / "instance.sock"));
    fs::remove(link);
    fs::remove_all(target);
}
