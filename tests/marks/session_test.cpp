// The mark-editing session through its commands: the one slot's lifecycle, the
// identifiers, the argument forms of `data`, page lookup, and that a change
// which fails after touching the document leaves the session as the window
// knows it.
#include "support.hpp"

#include <regex>

namespace {

using namespace marks_test;
using vellumo::platform::base64_encode;

TEST(MarkSession, LifecycleOfTheOneSlot) {
    Editor ed;
    const Bytes doc = one_page("0 0 10 10 re f");
    const std::string a = ed.open(doc);
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;

    auto read = [&](const std::string& id) { return ed.call("read_page_marks", {{"session", id}, {"pageIndex", 0}}); };
    const char* gone = "That editing session is no longer open.";

    // Bytes that do not load leave the open session open.
    auto r = ed.call("open_mark_session", {{"data", base64_encode(std::string_view("not a pdf"))}});
    EXPECT_EQ(error_of(r).rfind("Failed to load PDF: ", 0), 0u) << error_of(r);
    EXPECT_FALSE(read(a).is_error());
    r = ed.call("open_mark_session", {{"data", ""}});
    EXPECT_EQ(error_of(r).rfind("Failed to load PDF: ", 0), 0u);
    r = ed.call("open_mark_session", {{"data", "QUJD\nRA=="}});
    EXPECT_EQ(error_of(r), "Failed to decode data: Invalid symbol 10, offset 4.");

    // A second session replaces the first.
    const std::string b = ed.open(doc);
    EXPECT_NE(a, b);
    EXPECT_EQ(error_of(read(a)), gone);
    EXPECT_FALSE(read(b).is_error());

    // Closing another identifier (or none) changes nothing.
    for (const char* other : {"", "x"}) {
        r = ed.call("close_mark_session", {{"session", other}});
        EXPECT_TRUE(r.value.is_null());
        EXPECT_FALSE(read(b).is_error());
    }

    // Restoring under an identifier never handed out replaces the session.
    r = ed.call("restore_mark_session", {{"session", "mine"}, {"data", base64_encode(doc)}});
    EXPECT_TRUE(r.value.is_null()) << r.value.dump();
    EXPECT_EQ(error_of(read(b)), gone);
    EXPECT_FALSE(read("mine").is_error());
    // Restoring the open identifier with bytes that do not load closes it.
    r = ed.call("restore_mark_session", {{"session", "mine"}, {"data", base64_encode(std::string_view("%PDF-junk"))}});
    EXPECT_EQ(error_of(r).rfind("Failed to load PDF: ", 0), 0u);
    EXPECT_EQ(error_of(read("mine")), gone);

    // The document may also arrive as a byte array.
    r = ed.call("open_mark_session", {{"data", Json(std::vector<std::uint8_t>(doc.begin(), doc.end()))}});
    ASSERT_TRUE(r.value.is_string()) << r.value.dump();
    const std::string c = r.value.get<std::string>();
    EXPECT_FALSE(read(c).is_error());

    r = ed.call("close_mark_session", {{"session", c}});
    EXPECT_TRUE(r.value.is_null());
    EXPECT_EQ(error_of(read(c)), gone);
}

TEST(MarkSession, PagesAreLookedUpByIndex) {
    Editor ed;
    const std::string id = ed.open(fixtures::pages_pdf(2));
    EXPECT_EQ(ed.read(id, 1)["stats"]["paths"], 1);
    auto r = ed.call("read_page_marks", {{"session", id}, {"pageIndex", 2}});
    EXPECT_EQ(error_of(r), "Page 3 is not in this document.");
    r = ed.call("copy_marks_to_page", {{"session", id}, {"sourcePageIndex", 4}, {"streamId", nullptr},
                                       {"marks", Json::parse("[[0,1]]")}, {"destinationPageIndex", 7},
                                       {"offset", {1, 0, 0, 1, 0, 0}}});
    EXPECT_EQ(error_of(r), "Page 5 is not in this document.");
    r = ed.call("read_page_marks", {{"session", id}, {"pageIndex", -1}});
    EXPECT_EQ(error_of(r).rfind("invalid args `pageIndex` for command `read_page_marks`", 0), 0u) << error_of(r);

    // No edits: the file written anew.
    const Bytes same = ed.edit(id, Json::array(), nullptr, nullptr, 1);
    EXPECT_TRUE(fixtures::qpdf_checks(same));
    EXPECT_EQ(fixtures::page_widths(same), (std::vector<int>{101, 102}));
}

TEST(MarkSession, APictureIsCheckedBeforeTheSession) {
    Editor ed;
    auto r = ed.call("replace_page_image",
                     {{"session", "none"}, {"pageIndex", 0}, {"streamId", nullptr}, {"name", "Im0"}, {"opStart", 0},
                      {"opEnd", 0}, {"bbox", {0, 0, 1, 1}}, {"ctm", {1, 0, 0, 1, 0, 0}}, {"keepAspect", false},
                      {"image", {{"width", 2}, {"height", 2}, {"components", 3}, {"samples", base64_encode(std::string(11, 'x'))}}}});
    EXPECT_EQ(error_of(r), "The picture claims to be 2x2 with 3 samples per pixel, but has 11 bytes.");
    r = ed.call("replace_page_image",
                {{"session", "none"}, {"pageIndex", 0}, {"streamId", nullptr}, {"name", "Im0"}, {"opStart", 0},
                 {"opEnd", 0}, {"bbox", {0, 0, 1, 1}}, {"ctm", {1, 0, 0, 1, 0, 0}}, {"keepAspect", false},
                 {"image", {{"width", 1}, {"height", 1}, {"components", 1}, {"samples", "AA=="}}}});
    EXPECT_EQ(error_of(r), "That editing session is no longer open.");
}

// A page painting a 1 × 1 picture Im0 (object 5) at 0-3 and a square.
Bytes picture_page() {
    return one_page("q 100 0 0 100 50 50 cm /Im0 Do Q 0 0 10 10 re f", "<< /XObject << /Im0 5 0 R >> >>",
                    {fixtures::stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                      "/ColorSpace /DeviceGray",
                                      "\x80")});
}

Json replace_args(const std::string& id, std::uint64_t op_start, std::uint64_t op_end) {
    std::string samples(200 * 100, '\x20');
    return {{"session", id}, {"pageIndex", 0}, {"streamId", nullptr}, {"name", "Im0"}, {"opStart", op_start},
            {"opEnd", op_end}, {"bbox", {50, 50, 150, 150}}, {"ctm", {100, 0, 0, 100, 50, 50}},
            {"keepAspect", true},
            {"image", {{"width", 200}, {"height", 100}, {"components", 1}, {"samples", base64_encode(samples)}}}};
}

TEST(MarkSession, AChangeThatFailsHalfWayIsUndone) {
    Editor ed;
    const std::string id = ed.open(picture_page());
    // The fitting is refused (operation 1 paints nothing) after the picture
    // was replaced: the session goes back to the file the window holds.
    auto r = ed.call("replace_page_image", replace_args(id, 0, 1));
    EXPECT_EQ(error_of(r), "Only paths and images can be moved or repeated; operation 1 is `cm`.");
    Bytes now = ed.edit(id, Json::array());
    ASSERT_EQ(image_list(now).size(), 1u);
    EXPECT_EQ(image_list(now)[0][3], "1");  // width

    // The same replacement, fitted to the box.
    r = ed.call("replace_page_image", replace_args(id, 2, 2));
    ASSERT_FALSE(r.is_error()) << r.value.dump();
    EXPECT_TRUE(fixtures::qpdf_checks(r.bytes));
    EXPECT_EQ(image_list(r.bytes)[0][3], "200");
    const Json marks = ed.read(id);
    EXPECT_EQ(marks["objects"][0]["bbox"], Json::parse("[50.0,75.0,150.0,125.0]"));

    // A failed edit after a success goes back to that success.
    std::string error;
    ed.edit(id, Json::parse(R"([{"kind":"delete","op_end":99}])"), &error);
    EXPECT_FALSE(error.empty());
    now = ed.edit(id, Json::array());
    EXPECT_EQ(image_list(now)[0][3], "200");
}

// The stored bytes and dictionary of page `page`'s (1-based) first content
// stream, as qpdf shows them.
std::pair<std::string, std::string> stored_contents(const Bytes& doc, int page) {
    fixtures::Scratch s;
    s.write("d.pdf", doc);
    const std::string path = (s.dir / "d.pdf").string();
    const std::string pages = fixtures::run("qpdf", {"--show-pages", path}).out;
    std::smatch m;
    const std::regex entry("page " + std::to_string(page) + R"(: \d+ 0 R\n  content:\n    (\d+) 0 R)");
    if (!std::regex_search(pages, m, entry)) return {};
    const std::string id = "--show-object=" + m[1].str();
    return {fixtures::run("qpdf", {id, "--raw-stream-data", path}).out, fixtures::run("qpdf", {id, path}).out};
}

// A file whose streams give their lengths as indirect objects (as qpdf --qdf
// writes them): after an edit of page 1, page 2's content is stored as it was.
TEST(MarkSession, StreamsNotEditedKeepTheirBytes) {
    fixtures::Scratch s;
    s.write("plain.pdf", fixtures::pages_pdf(2));
    fixtures::run("qpdf", {"--qdf", (s.dir / "plain.pdf").string(), (s.dir / "qdf.pdf").string()});
    const Bytes doc = s.read("qdf.pdf");
    ASSERT_TRUE(std::regex_search(fixtures::as_text(doc), std::regex(R"(/Length \d+ 0 R)")));
    const auto [before, before_dict] = stored_contents(doc, 2);
    ASSERT_EQ(before, "0 0 1 rg 10 10 50 50 re f");

    Editor ed;
    const std::string id = ed.open(doc);
    const Json marks = ed.read(id, 0);
    ASSERT_EQ(marks["objects"].size(), 1u);
    const Bytes edited =
        ed.edit(id, Json::array({{{"kind", "delete"}, {"op_end", marks["objects"][0]["op_end"]}}}));
    EXPECT_TRUE(fixtures::qpdf_checks(edited));
    EXPECT_EQ(ed.read(id, 0)["objects"].size(), 0u);
    const auto [after, after_dict] = stored_contents(edited, 2);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after_dict.find("/Filter"), std::string::npos) << after_dict;
}

}  // namespace

namespace {

// The session's bodies wait for its lock and write whole files: they run on the
// blocking pool, not on the runtime's workers.
TEST(MarkSession, CommandsRunOnTheBlockingPool) {
    const auto& table = vellumo::app::command_table();
    for (const char* name : {"open_mark_session", "restore_mark_session", "close_mark_session", "read_page_marks",
                             "edit_page_marks", "copy_marks_to_page", "replace_page_image"}) {
        const auto* command = table.find(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->mode, vellumo::app::RunMode::Pool) << name;
    }
}

// Many requests at once, more than the harness has workers: each waits for the
// lock on the blocking pool and is answered in full.
TEST(MarkSession, ConcurrentRequestsAreEachAnswered) {
    marks_test::Editor ed;
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "0 0 m 1 1 l S\n";
    const std::string id = ed.open(marks_test::one_page(content));
    std::vector<std::future<vellumo::app::Reply>> replies;
    for (int i = 0; i < 8; ++i)
        replies.push_back(std::async(std::launch::async, [&] {
            return ed.call("read_page_marks", {{"session", id}, {"pageIndex", 0}});
        }));
    for (auto& r : replies) {
        const auto reply = r.get();
        ASSERT_FALSE(reply.is_error());
        EXPECT_EQ(reply.value["stats"]["paths"], 20000);
    }
}

}  // namespace
