// The page content editor's bounds: the refusal texts, the operation bound at
// its edge (a form's operations counted at each painting), the value bound,
// and the same refusal for reading, editing and copying; integers wider than
// 64 bits read and kept as written.
#include "marks/page_objects.hpp"
#include "support.hpp"

#include <chrono>

namespace {

using namespace marks_test;
using vellumo::marks::too_large_text;
using vellumo::pdf::LimitError;

TEST(ContentBounds, TheRefusalsNameTheirBounds) {
    struct Case {
        LimitError::Bound bound;
        const char* text;
    } cases[] = {
        {LimitError::Bound::Bytes, "This page's content is too large to edit: it holds more than 32 MB once decoded."},
        {LimitError::Bound::Operations,
         "This page's content is too large to edit: it holds more than 1,000,000 operations, counting those "
         "inside forms each time they are painted."},
        {LimitError::Bound::Values,
         "This page's content is too large to edit: it holds more than 1,000,000 numbers, names and other values."},
    };
    for (const auto& c : cases) EXPECT_EQ(too_large_text(c.bound), c.text);
}

std::string repeated(const std::string& text, std::size_t n) {
    std::string out;
    out.reserve(text.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += text;
    return out;
}

// The answer to reading page 0: the listing, or the error text.
std::string read_answer(Editor& e, const std::string& id) {
    auto r = e.call("read_page_marks", {{"session", id}, {"pageIndex", 0}});
    return r.is_error() ? r.value.get<std::string>() : "listed";
}

TEST(ContentBounds, OperationsAreCountedAtEachPaintingOfTheirForm) {
    const std::string too_many = too_large_text(LimitError::Bound::Operations);
    // A form of 999 operations painted 1,000 times: 1,000 + 999,000 operations.
    const std::string form = fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]", repeated("n\n", 999));
    struct Case {
        std::string content;
        std::vector<std::string> objects;
        std::string answer;
    } cases[] = {
        {repeated("n\n", 1'000'000), {}, "listed"},
        {repeated("n\n", 1'000'001), {}, too_many},
        {repeated("/F Do\n", 1000), {form}, "listed"},
        {repeated("/F Do\n", 1000) + "n", {form}, too_many},
    };
    for (const auto& c : cases) {
        Editor e;
        const auto id = e.open(one_page(c.content, "<< /XObject << /F 5 0 R >> >>", c.objects));
        EXPECT_EQ(read_answer(e, id), c.answer) << c.content.size() << " bytes";
    }
}

TEST(ContentBounds, ValuesAreBounded) {
    Editor e;
    // One operation of 1,000,000 operands: 1,000,001 values.
    const auto id = e.open(one_page(repeated("0 ", 1'000'000) + "n"));
    EXPECT_EQ(read_answer(e, id), too_large_text(LimitError::Bound::Values));
    const auto within = e.open(one_page(repeated("0 ", 999'999) + "n"));
    EXPECT_EQ(read_answer(e, within), "listed");
}

TEST(ContentBounds, EditsAndCopiesAreRefusedAsReadingIs) {
    const std::string too_many = too_large_text(LimitError::Bound::Operations);
    // A second page to copy to.
    const Bytes doc = fixtures::make_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
         fixtures::stream("", repeated("n\n", 1'000'001)),
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>",
         fixtures::stream("", "0 0 1 1 re f")});
    Editor e;
    const auto id = e.open(doc);
    std::string error;
    e.edit(id, Json::parse(R"([{"kind": "delete", "op_end": 1}])"), &error);
    EXPECT_EQ(error, too_many);
    auto copy = [&](int from, int to) {
        return error_of(e.call("copy_marks_to_page", {{"session", id},
                                                      {"sourcePageIndex", from},
                                                      {"marks", Json::parse("[[0, 1]]")},
                                                      {"destinationPageIndex", to},
                                                      {"offset", Json::parse("[1, 0, 0, 1, 0, 0]")}}));
    };
    EXPECT_EQ(copy(0, 1), too_many);
    // The page copied to is bounded too.
    EXPECT_EQ(copy(1, 0), too_many);
    // Nothing was changed: the small page is still edited.
    const Bytes edited = e.edit(id, Json::parse(R"([{"kind": "delete", "op_end": 1}])"), nullptr, nullptr, 1);
    EXPECT_FALSE(edited.empty());
}

TEST(ContentBounds, AnEditCannotWritePastTheBound) {
    // Each repetition of the whole page writes its 100,000 operations and
    // 300,000 values again.
    Editor e;
    const auto id = e.open(one_page(repeated("0 0 1 1 re f\n", 50'000)));
    Json edits = Json::array();
    for (int k = 0; k < 3; ++k)
        edits.push_back({{"kind", "duplicate"}, {"op_start", 0}, {"op_end", 99'999},
                         {"matrix", Json::parse("[1, 0, 0, 1, 5, 5]")}});
    std::string error;
    e.edit(id, edits, &error);
    EXPECT_EQ(error, too_large_text(LimitError::Bound::Values));
    edits.erase(edits.begin());
    EXPECT_FALSE(e.edit(id, edits).empty());
}

TEST(ContentBounds, OutlinesAreSketchedPastTheirBudget) {
    // A path of 124 curves: 993 outline points, painted 300 times.
    const std::string form = fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 9 9]",
                                              "0 0 m " + repeated("1 2 3 4 5 6 c ", 124) + "S");
    Editor e;
    const auto id = e.open(one_page(repeated("/F Do\n", 300), "<< /XObject << /F 5 0 R >> >>", {form}));
    const Json listing = e.read(id);
    ASSERT_EQ(listing["objects"].size(), 300u);
    std::size_t total = 0, full = 0;
    for (const auto& m : listing["objects"]) {
        std::size_t points = 0;
        for (const auto& poly : m["outline"]) points += poly.size();
        total += points;
        if (points > 100) ++full;
    }
    // 252 outlines whole (993 points each pass 250,000 at the 252nd), the rest sketched.
    EXPECT_EQ(full, 252u);
    EXPECT_LE(total, vellumo::marks::kOutlinePoints + 1000 + 48 * 17);
}

TEST(ContentBounds, WideIntegersAreReadAndKeptAsWritten) {
    const std::string wide = "123456789012345678901234567890";
    Editor e;
    const auto id = e.open(one_page(wide + " 0 m 10 10 l S 0 0 5 5 re f", courier(), {courier_font()}));
    const Json listing = e.read(id);
    ASSERT_EQ(listing["objects"].size(), 2u);
    EXPECT_EQ(listing["objects"][0]["kind"], "path");
    // Deleting the square leaves the line with its first number as written.
    const Bytes edited = e.edit(id, Json::parse(R"([{"kind": "delete", "op_end": 4}])"));
    EXPECT_NE(qdf_text(edited).find(wide + " 0 m"), std::string::npos) << qdf_text(edited);
}

}  // namespace
