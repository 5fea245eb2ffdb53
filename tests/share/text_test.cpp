// The text rules and list orders of the sharing library; the Unicode ones checked
// against Python's str.lower() and unicodedata on a table of names.
#include "text/conversions.hpp"
#include "text/orderings.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellumo::share {
namespace {

TEST(TextRules, Table) {
    struct Case {
        std::string (*rule)(std::string_view);
        const char* name;
        std::string input, expected;
    };
    const Case cases[] = {
        {normalize_pairing_code, "normalize", "abcd-2345", "ABCD2345"},
        {normalize_pairing_code, "normalize", "  ab cd\t23 45 ", "ABCD2345"},
        {normalize_pairing_code, "normalize",
         "ab\xc3\xa9"
         "cd",
         "ABCD"},
        {keep_ascii_alphanumerics, "keep", "d12", "d12"},
        {keep_ascii_alphanumerics, "keep", "../d1", "d1"},
        {replace_unsafe_file_chars, "unsafe", "a:b?c", "a_b_c"},
        {replace_unsafe_file_chars, "unsafe", "R\xc3\xa9sum\xc3\xa9 v2.pdf", "R\xc3\xa9sum\xc3\xa9 v2.pdf"},
        {replace_unsafe_file_chars, "unsafe", "x\"*<>|/\\\x01\x7f\xc2\x85", "x_____/\\___"},
        {dash_non_alphanumerics, "dash", "My PC (2)", "My-PC--2-"},
        {dash_non_alphanumerics, "dash", "\xc3\xa9t\xc3\xa9 \xd9\xa3", "\xc3\xa9t\xc3\xa9-\xd9\xa3"},
        {strip_whitespace, "strip",
         "a\r\nb\tc\xc2\xa0"
         "d e",
         "abcde"},
        {trim_whitespace, "trim", " \xe3\x80\x80 a b \n", "a b"},
        {lowercase, "lower", "\xce\x9f\xce\x94\xce\x9f\xce\xa3 \xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82 \xcf\x83"},
        {clean_device_name, "device", "   ", "Computer"},
        {clean_device_name, "device", "  Ann's PC \n", "Ann's PC"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule(c.input), c.expected) << c.name << ": " << c.input;
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    EXPECT_EQ(hex_lower(bytes), "00ab0f");
    EXPECT_EQ(hex_lower({}), "");
}

TEST(TextRules, CutsAtCharacterBoundaries) {
    const std::string emoji = "\xf0\x9f\x98\x80";  // four bytes, one character
    std::string long_name;
    for (int i = 0; i < 100; ++i) long_name += emoji;
    const std::string cut = clean_device_name(long_name);
    EXPECT_EQ(cut.size(), 80u * 4);
    EXPECT_EQ(cut_chars("a\xc3\xa9"
                        "b",
                        2),
              "a\xc3\xa9");
    // A broken sequence counts as one replacement character.
    EXPECT_EQ(cut_chars("\xff"
                        "abc",
                        2),
              "\xef\xbf\xbd"
              "a");
}

std::string python_lines(const std::string& script, const std::vector<std::string>& names) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto in = dir / ("vellumo-names-" + std::to_string(::getpid()));
    {
        std::ofstream f(in, std::ios::binary);
        for (const auto& n : names) f << n << '\n';
    }
    const std::string cmd = std::string(VELLUMO_PYTHON) + " -c '" + script + "' " + in.string();
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    std::filesystem::remove(in);
    return out;
}

TEST(TextRules, UnicodeAgreesWithPython) {
    const std::vector<std::string> names = {"Anna",
                                            "\xc3\x89mile",
                                            "ZO\xc3\x8b",
                                            "\xce\x9f\xce\x94\xce\x9f\xce\xa3",  // ΟΔΟΣ: final sigma
                                            "\xce\xa3\xce\x91 \xce\xa3",
                                            "\xc4\xb0stanbul",  // İstanbul
                                            "STRASSE \xe1\xba\x9e",
                                            "\xd0\x9c\xd0\xb0\xd1\x80\xd0\xb8\xd1\x8f (\xd0\x9f\xd0\x9a)",
                                            "\xe5\xb1\xb1\xe7\x94\xb0 3\xe5\x8f\xb7",
                                            "\xd9\xa1\xd9\xa2\xd9\xa3 \xe2\x85\xa7 \xc2\xbd",
                                            "PC-07_x",
                                            "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80",
                                            "a\xcc\x81 b"};
    // Python's lower(); and the dash rule from unicodedata (Alphabetic approximated by
    // the letter categories, the marks of Indic scripts that are Alphabetic, and Nd/Nl/No).
    const std::string lower = python_lines(
        "import sys\nfor l in open(sys.argv[1], encoding=\"utf-8\"):\n print(l.rstrip(\"\\n\").lower())", names);
    std::string ours;
    for (const auto& n : names) ours += lowercase(n) + "\n";
    EXPECT_EQ(ours, lower);

    const std::string dashed = python_lines(
        "import sys, unicodedata as u\n"
        "def keep(c): return c.isalpha() or u.category(c) in (\"Nd\",\"Nl\",\"No\") or u.category(c) in "
        "(\"Mc\",\"Mn\") and c in \"\\u093f\\u0940\"\n"
        "for l in open(sys.argv[1], encoding=\"utf-8\"):\n print(\"\".join(c if keep(c) else \"-\" for c in "
        "l.rstrip(\"\\n\")))",
        names);
    std::string ours_dashed;
    for (const auto& n : names) ours_dashed += dash_non_alphanumerics(n) + "\n";
    EXPECT_EQ(ours_dashed, dashed);
}

TEST(ListOrders, Table) {
    std::vector<PersonSummary> people{
        {1, "a", "Zo\xc3\xab"}, {2, "b", "\xc3\x89mile"}, {3, "c", "anna"}, {4, "d", "Anna"}};
    sort_people(people);
    std::vector<std::int64_t> ids;
    for (const auto& p : people) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 4, 1, 2}));  // Anna (both, book order), Zoë, Émile

    std::vector<ConnectedPeer> peers{{"bob", "a"}, {"Carol", "z"}, {"Carol", "b"}};
    sort_connected_peers(peers);
    EXPECT_EQ(peers[0].device, "b");
    EXPECT_EQ(peers[1].device, "z");
    EXPECT_EQ(peers[2].person, "bob");

    std::vector<NearbyHost> hosts{{"Office-2._vellumo._tcp.local"}, {"Office-10._vellumo._tcp.local"}};
    sort_nearby_hosts(hosts);
    EXPECT_EQ(instance_name(hosts[0].instance), "Office-10");

    std::vector<DocumentRow> rows{
        {"d1", "x.pdf", "b"}, {"d2", "Z.pdf", "A"}, {"d3", "a.pdf", "A"}, {"d4", "A.pdf", "A"}};
    sort_document_rows(rows);
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<std::string>{"d3", "d4", "d2", "d1"}));

    std::vector<std::string> doc_ids{"d2", "d10", "d2"};
    sort_unique_ids(doc_ids);
    EXPECT_EQ(doc_ids, (std::vector<std::string>{"d10", "d2"}));
}

}  // namespace
}  // namespace vellumo::share
