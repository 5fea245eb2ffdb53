// The whole-document commands walk a document in a process of their own past
// a small size: past its time or memory limit the walk is stopped and refused
// with the catalogue's record naming the document's size and the limit, a
// cancel ends it, and nothing of this process or of the document is changed.
#include "pdf/walk_worker.hpp"

#include "command_harness.hpp"
#include "pdf/commands.hpp"
#include "pdf/fixtures.hpp"
#include "platform/process.hpp"
#include "tools/commands.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

using namespace vellumo;
using app::Json;
using namespace std::chrono_literals;

namespace {

// Sets an environment variable for the life of the object.
class Setting {
public:
    Setting(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~Setting() { ::unsetenv(name_); }

private:
    const char* name_;
};

// The peak of this process's resident memory since reset_peak (VmHWM).
std::uint64_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool walker_running() {
    for (const auto& d : fixtures::descendants())
        if (d.second == pdf::kWalkWorkerName) return true;
    return false;
}

struct Framed {
    Json args;
    std::string parts;
};

Framed framed(const fixtures::Bytes& doc, Json args = Json::object()) {
    args["data"] = {{"$bytes", {0, doc.size()}}};
    return {std::move(args), std::string(doc.begin(), doc.end())};
}

// A document whose walk takes a while and much memory: `pages` pages in one
// flat list (every whole-document command reads each of them).
const fixtures::Bytes& large_document() {
    static const fixtures::Bytes doc = fixtures::pages_pdf(150'000);
    return doc;
}

}  // namespace

// The worker answers what the walk here answers, for each command it runs.
TEST(WalkWorker, AnswersAsTheWalkInThisProcessDoes) {
    vellumo::testing::CommandHarness h;
    pdf::register_pdf_commands(h.table);
    const fixtures::Bytes doc = fixtures::pages_pdf(3);
    const std::vector<std::pair<std::string, Json>> commands{
        {"get_pdf_info", Json::object()},
        {"rotate_pdf_page", {{"pageNumber", 2}, {"degrees", 90}}},
        {"delete_pdf_page", {{"pageNumber", 1}}},
        {"extract_pdf_pages", {{"pageNumbers", {3, 1}}}},
        {"encrypt_pdf",
         {{"userPassword", "u"},
          {"ownerPassword", "o"},
          {"allowPrinting", true},
          {"allowCopying", false},
          {"allowModification", true}}},
        {"scan_pdf_security", Json::object()},
        {"sanitize_pdf", Json::object()},
    };
    for (const auto& [name, args] : commands) {
        const Framed f = framed(doc, args);
        const app::Reply here = h.call_framed(name, f.args, f.parts);
        app::Reply there;
        {
            const Setting always("VELLUMO_WALK_IN_PROCESS_BYTES", "0");
            there = h.call_framed(name, f.args, f.parts);
        }
        ASSERT_FALSE(here.is_error()) << name << ": " << here.value.dump();
        ASSERT_FALSE(there.is_error()) << name << ": " << there.value.dump();
        EXPECT_EQ(here.kind, there.kind) << name;
        EXPECT_EQ(here.with_parts, there.with_parts) << name;
        if (here.kind == app::Reply::Kind::Json && !here.with_parts) {
            EXPECT_EQ(here.value, there.value) << name;
        }
        if (here.kind == app::Reply::Kind::ByteArray || here.with_parts) {
            ASSERT_FALSE(there.bytes.empty()) << name;
            // The written document reads back with the pages the command left.
            const fixtures::Bytes written(there.bytes.begin(), there.bytes.end());
            const std::vector<std::string> password =
                name == "encrypt_pdf" ? std::vector<std::string>{"--password=o"} : std::vector<std::string>{};
            const auto pages_here =
                fixtures::qpdf_json(fixtures::Bytes(here.bytes.begin(), here.bytes.end()), password)["pages"];
            EXPECT_EQ(fixtures::qpdf_json(written, password)["pages"].size(), pages_here.size()) << name;
        }
    }
    // A refusal of the walk itself comes back as the command's error record.
    const fixtures::Bytes broken{'%', 'P', 'D', 'F'};
    const Setting always("VELLUMO_WALK_IN_PROCESS_BYTES", "0");
    const Framed f = framed(broken, {{"pageNumber", 9}});
    const auto r = h.call_framed("delete_pdf_page", f.args, f.parts);
    ASSERT_TRUE(r.is_error());
    EXPECT_FALSE(walker_running());
}

// Past the time limit the walk is stopped within its time and refused naming
// the document's size and the limit; the same document within the limit is answered.
TEST(WalkWorker, AWalkPastItsTimeIsStoppedAndRefused) {
    vellumo::testing::CommandHarness h;
    pdf::register_pdf_commands(h.table);
    const fixtures::Bytes& doc = large_document();
    const fixtures::Bytes before = doc;
    const Framed f = framed(doc);
    const std::uint64_t megabytes = (doc.size() + 999'999) / 1'000'000;
    {
        const Setting limit("VELLUMO_WALK_TIME_LIMIT_MS", "300");
        for (const std::string name : {"sanitize_pdf", "get_pdf_info"}) {
            const auto start = std::chrono::steady_clock::now();
            const auto r = h.call_framed(name, f.args, f.parts);
            const auto took = std::chrono::steady_clock::now() - start;
            ASSERT_TRUE(r.is_error()) << name;
            EXPECT_EQ(r.value["key"], "budget.tooSlow") << name << ": " << r.value.dump();
            EXPECT_EQ(r.value["params"]["megabytes"], megabytes);
            EXPECT_EQ(r.value["params"]["seconds"], 1);
            EXPECT_NE(std::string(r.value["message"]).find(std::to_string(megabytes) + " MB"), std::string::npos);
            // Stopped at its limit, not when the walk would have ended (far
            // below the walk's own time on any machine).
            EXPECT_LT(took, 60s) << name;
            EXPECT_FALSE(walker_running());
        }
    }
    const auto r = h.call_framed("get_pdf_info", f.args, f.parts);
    ASSERT_FALSE(r.is_error()) << r.value.dump();
    EXPECT_EQ(r.value["page_count"], 150'000);
    EXPECT_EQ(doc, before);
}

// Past the memory limit the walk is refused naming the limit, and this
// process's own memory stays far below what the walk would have taken.
TEST(WalkWorker, AWalkPastItsMemoryIsRefusedAndThisProcessStaysSmall) {
    vellumo::testing::CommandHarness h;
    pdf::register_pdf_commands(h.table);
    const fixtures::Bytes& doc = large_document();
    const Framed f = framed(doc, {{"pageNumber", 1}, {"degrees", 90}});
    const Setting limit("VELLUMO_WALK_MEMORY_LIMIT_MB", "400");
    reset_peak();
    for (const std::string name : {"rotate_pdf_page", "sanitize_pdf"}) {
        const auto r = h.call_framed(name, f.args, f.parts);
        ASSERT_TRUE(r.is_error()) << name;
        EXPECT_EQ(r.value["key"], "budget.tooMuchMemory") << name << ": " << r.value.dump();
        EXPECT_EQ(r.value["params"]["limit"], 400);
        EXPECT_NE(std::string(r.value["message"]).find("400 MB"), std::string::npos);
        EXPECT_FALSE(walker_running());
    }
    // The document and its copies on the way (a few times its size) are all
    // this process held.
    EXPECT_LT(peak_resident_bytes(), 250'000'000u);
}

// A cancel of the command's work ends the walk at once and leaves no process.
TEST(WalkWorker, ACancelEndsTheWalkAndLeavesNoProcess) {
    vellumo::testing::CommandHarness h;
    pdf::register_pdf_commands(h.table);
    tools::register_tools_commands(h.table);
    const fixtures::Bytes& doc = large_document();
    const fixtures::Bytes before = doc;
    const Framed f = framed(doc, {{"workId", "walk-cancel"}});
    auto answer = std::async(std::launch::async, [&] { return h.call_framed("sanitize_pdf", f.args, f.parts); });
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!walker_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(walker_running());
    const auto cancelled = h.call("cancel_external_work", {{"workId", "walk-cancel"}});
    EXPECT_EQ(cancelled.value, true);
    ASSERT_EQ(answer.wait_for(120s), std::future_status::ready);
    const auto r = answer.get();
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.value, "The operation was cancelled");
    EXPECT_TRUE(fixtures::descendants().empty());
    EXPECT_EQ(doc, before);
}
