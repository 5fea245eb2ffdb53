/*
 * Checks how commands registered under a name, a run mode and an argument reader get from a
 * request to a reply. The reader takes the arguments and returns a Body; dispatching runs that
 * Body and hands its Reply to a callback. The harness blocks on the callback, so most cases can
 * compare the reply at once, while the ordering case dispatches twice itself and collects both
 * answers. An unknown name gives no reply, whereas unreadable arguments and a throwing Body still
 * give one.
 */
#include "app/dispatcher.hpp"

#include "app/core_commands.hpp"
#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace vellumo::app;
using namespace std::chrono_literals;

namespace {

struct Harness : vellumo::testing::CommandHarness {
    // Hides the base's call, which throws on an unknown name; this one returns an empty optional,
    // so a test can check that a name is refused.
    std::optional<Reply> call(const std::string& name, const std::string& json = "{}") { return try_call(name, json); }
};

}  // namespace

TEST(Dispatcher, NamesMatchExactly) {
    Harness h;
    register_core_commands(h.table);
    EXPECT_EQ(h.call("get_app_version")->value, "2.5.0");
    for (const char* name : {"get_app", "Get_app_version", "get_app_version ", ""}) EXPECT_FALSE(h.call(name)) << name;
    EXPECT_EQ(command_not_found("get_app"), "Command get_app not found");
}

TEST(Dispatcher, ScannerOptionsNeedTheDeviceButIgnoreIt) {
    Harness h;
    register_core_commands(h.table);
    EXPECT_EQ(h.call("get_scanner_options", R"({"device":"any"})")->value, kScannerOptionsText);
    // The command itself is found, so the optional holds a Reply and the missing key is reported
    // inside it.
    const Reply missing = *h.call("get_scanner_options");
    EXPECT_TRUE(missing.is_error());
    EXPECT_EQ(missing.value,
              "invalid args `device` for command `get_scanner_options`: command get_scanner_options missing required "
              "key device");
}

TEST(Dispatcher, BadArgumentsKeepTheBodyFromRunning) {
    for (RunMode mode : {RunMode::AtOnce, RunMode::Task, RunMode::Pool}) {
        Harness h;
        std::atomic<bool> ran{false};
        h.table.add("cmd", mode, [&](Args& a) {
            // The string "x" is not a byte array, so the reader fails here, before there is a Body
            // to run, in each of the three modes.
            a.byte_array("data");
            return Body([&] {
                ran = true;
                return Reply::null();
            });
        });
        const Reply r = *h.call("cmd", R"({"data":"x"})");
        EXPECT_TRUE(r.is_error());
        EXPECT_FALSE(ran);
    }
}

TEST(Dispatcher, WorkerFailureAnswers) {
    Harness h;
    const auto boom = [](Args&) { return Body([]() -> Reply { throw std::runtime_error("boom"); }); };
    h.table.add("plain", RunMode::Pool, boom);
    // The fourth argument turns the exception's text into the reply. Without it, as for "plain",
    // the text gets the prefix "Task failed: ".
    h.table.add("repair", RunMode::Pool, boom, [](const std::string& f) { return Reply::error("Repair task failed: " + f); });
    h.table.add("probe", RunMode::Pool, boom, answer_on_failure(false));
    h.table.add("refuses", RunMode::Pool, [](Args&) {
        // A CommandError already carries the text meant for the caller, so it is answered without
        // the prefix.
        return Body([]() -> Reply { throw CommandError("Could not run qpdf: gone"); });
    });
    EXPECT_EQ(h.call("plain")->value, "Task failed: boom");
    EXPECT_EQ(h.call("repair")->value, "Repair task failed: boom");
    const Reply probe = *h.call("probe");
    EXPECT_FALSE(probe.is_error());
    EXPECT_EQ(probe.value, false);
    EXPECT_EQ(h.call("refuses")->value, "Could not run qpdf: gone");
}

TEST(Dispatcher, QuickCommandsAnswerBeforeSlowOnes) {
    Harness h;
    register_core_commands(h.table);
    std::promise<void> release;
    // A shared_future can be copied, so the reader and the Body it returns can each hold one.
    auto released = release.get_future().share();
    h.table.add("slow", RunMode::Pool, [released](Args&) {
        return Body([released] {
            released.wait();
            return Reply::json("slow");
        });
    });
    std::mutex m;
    std::vector<std::string> order;
    std::promise<void> both;
    std::atomic<int> count{0};
    // Replies may come from different threads, hence the lock. Counting comes after the push, so
    // both entries are in place once the promise is set.
    auto record = [&](Reply r) {
        {
            std::lock_guard lock(m);
            order.push_back(r.value.get<std::string>());
        }
        if (++count == 2) both.set_value();
    };
    ASSERT_TRUE(dispatch_command(h.table, Request{"slow", Payload::json("{}")}, h.context, record));
    ASSERT_TRUE(dispatch_command(h.table, Request{"get_app_version", Payload::json("{}")}, h.context, record));
    // The slow Body cannot finish before this line, so the quick command has had its chance to
    // answer first.
    release.set_value();
    both.get_future().wait();
    EXPECT_EQ(order, (std::vector<std::string>{"2.5.0", "slow"}));
}

TEST(Dispatcher, TaskArgumentsAreReadOffTheCallingThread) {
    Harness h;
    std::thread::id reader;
    h.table.add("t", RunMode::Task, [&](Args& a) {
        // Written on another thread, but call waits for the reply, so the comparison below sees
        // it.
        reader = std::this_thread::get_id();
        a.optional_text("x");
        return Body([] { return Reply::null(); });
    });
    h.call("t");
    EXPECT_NE(reader, std::this_thread::get_id());
}

TEST(Dispatcher, RegisteringANameTwiceIsAProgrammingError) {
    CommandTable t;
    register_core_commands(t);
    EXPECT_THROW(register_core_commands(t), std::logic_error);
}
