// The commands that go through a whole document refuse one past the memory
// budget before reading it, with the catalogue's record naming its size, and
// the process stays far below the budget meanwhile.
#include "pdf/walk_budget.hpp"

#include "command_harness.hpp"
#include "pdf/commands.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

using namespace vellumo;
using app::Json;

namespace {

// A one-page document whose cross-reference table names `objects` objects,
// all but its first four plain nulls (no producer writes this; a document of
// a few hundred thousand pages looks the same to the budget).
fixtures::Bytes many_objects(std::size_t objects) {
    std::string text = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    const std::vector<std::string> first{"<< /Type /Catalog /Pages 2 0 R >>",
                                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                         "<< /Length 21 >>\nstream\n0 0 1 rg 9 9 50 50 re f\nendstream"};
    for (std::size_t i = 1; i <= objects; ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i) + " 0 obj\n" + (i <= first.size() ? first[i - 1] : "null") + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    text += "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
    char line[21];
    for (std::size_t o : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        text += line;
    }
    text += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
    return fixtures::Bytes(text.begin(), text.end());
}

std::uint64_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

TEST(WalkBudget, EveryWholeDocumentCommandRefusesADocumentPastItNamingItsSize) {
    vellumo::testing::CommandHarness h;
    pdf::register_pdf_commands(h.table);
    const std::size_t objects = pdf::objects_within(0) + 1000;
    const fixtures::Bytes doc = many_objects(objects);
    ASSERT_GT(pdf::walk_estimate(objects, doc.size()), pdf::kWalkMemoryBudget);
    const std::string parts(doc.begin(), doc.end());
    const Json data{{"$bytes", {0, doc.size()}}};
    const std::vector<std::pair<std::string, Json>> commands{
        {"get_pdf_info", {{"data", data}}},
        {"delete_pdf_page", {{"data", data}, {"pageNumber", 1}}},
        {"rotate_pdf_page", {{"data", data}, {"pageNumber", 1}, {"degrees", 90}}},
        {"extract_pdf_pages", {{"data", data}, {"pageNumbers", {1}}}},
        {"encrypt_pdf",
         {{"data", data},
          {"userPassword", "u"},
          {"ownerPassword", "o"},
          {"allowPrinting", true},
          {"allowCopying", true},
          {"allowModification", true}}},
        {"scan_pdf_security", {{"data", data}}},
        {"sanitize_pdf", {{"data", data}}},
        {"convert_to_pdfa", {{"data", data}, {"options", {{"conformance", "2b"}}}}},
    };
    const std::uint64_t megabytes = (doc.size() + 999'999) / 1'000'000;
    for (const auto& [name, args] : commands) {
        const auto r = h.call_framed(name, args, parts);
        ASSERT_TRUE(r.is_error()) << name;
        EXPECT_EQ(r.value["key"], "budget.tooLarge") << name << ": " << r.value.dump().substr(0, 300);
        EXPECT_EQ(r.value["params"]["count"], objects) << name;
        EXPECT_EQ(r.value["params"]["megabytes"], megabytes) << name;
        EXPECT_NE(std::string(r.value["message"]).find(std::to_string(megabytes) + " MB"), std::string::npos)
            << name;
    }
    // Refusing read the cross-reference table alone: the process, with the
    // document and its copies on the pool's threads, stays far below the budget.
    EXPECT_LT(peak_resident_bytes(), pdf::kWalkMemoryBudget / 2);

    // A document within the budget is answered as before.
    const auto fine = fixtures::pages_pdf(3);
    const auto info = h.call_framed("get_pdf_info", {{"data", {{"$bytes", {0, fine.size()}}}}},
                                    std::string(fine.begin(), fine.end()));
    ASSERT_FALSE(info.is_error()) << info.value.dump();
    EXPECT_EQ(info.value["page_count"], 3);
}
