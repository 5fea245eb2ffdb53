#include "pdf/document.hpp"

#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <chrono>

using namespace vellumo::pdf;

TEST(Document, PasswordsAndTheEmptyUserPassword) {
    const Bytes plain = fixtures::pages_pdf(1);
    const Bytes locked = fixtures::qpdf_encrypt(plain, "user", "owner", {"256"});
    const Bytes open_owner_only = fixtures::qpdf_encrypt(plain, "", "owner", {"256"});

    EXPECT_FALSE(Document::load(plain).was_encrypted());
    EXPECT_THROW(Document::load(locked), PasswordError);
    EXPECT_THROW(Document::load(locked, "wrong"), PasswordError);
    EXPECT_TRUE(Document::load(locked, "user").was_encrypted());
    EXPECT_TRUE(Document::load(locked, "owner").was_encrypted());
    // Opens with the empty user password: loaded deciphered, counts as encrypted.
    const Document d = Document::load(open_owner_only);
    EXPECT_TRUE(d.was_encrypted());
    // Every writer but save_encrypted writes plain.
    EXPECT_EQ(fixtures::requires_password(d.save()), 2);
    EXPECT_EQ(fixtures::requires_password(Document::load(locked, "user").save()), 2);

    try {
        Document::load(fixtures::as_bytes("not a PDF"));
        FAIL();
    } catch (const PasswordError&) {
        FAIL() << "not a password error";
    } catch (const LoadError& e) {
        EXPECT_STRNE(e.what(), "");
    }
}

TEST(Document, NullValuesCountAsAbsentAndKeysAreSorted) {
    const Bytes doc = fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R /Zeta 1 /Alpha 2 /Gone null /Ref 9 0 R >>",
                                          "<< /Type /Pages /Kids [] /Count 0 >>"});
    const Document d = Document::load(doc);
    const Object cat = d.catalog();
    EXPECT_FALSE(cat.has("Gone"));
    EXPECT_TRUE(cat.get("Gone").is_null());
    // A reference to an object that does not exist reads as null.
    EXPECT_TRUE(cat.get("Ref").is_null());
    EXPECT_EQ(cat.keys(), (std::vector<std::string>{"Alpha", "Pages", "Type", "Zeta"}));
    EXPECT_TRUE(cat.get("Pages").is_reference());
    EXPECT_EQ(cat.get("Pages").id(), (ObjectId{2, 0}));
    EXPECT_TRUE(cat.get("Type").is_name("Catalog"));
}

TEST(Document, TextStrings) {
    EXPECT_EQ(Object::string(std::string("\xFE\xFF\x00H\x00i", 6)).text(), "Hi");
    EXPECT_EQ(Object::string(std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)).text(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Object::string("\xFE\xFF\xD8\x3D").text(), "\xEF\xBF\xBD");  // unpaired surrogate
    EXPECT_EQ(Object::string("caf\xE9").text(), "caf\xC3\xA9");            // PDFDocEncoding
    EXPECT_EQ(script_text_of(std::string("\xFE\xFF\x00"
                                         "a",
                                         4)),
              "a");
    // An odd last byte is the high byte of a last unit.
    EXPECT_EQ(script_text_of(std::string("\xFE\xFF\x00"
                                         "a\x41",
                                         5)),
              "a\xE4\x84\x80");
    EXPECT_EQ(script_text_of("ok\xFF"), "ok\xEF\xBF\xBD");
}

TEST(Document, NameTreeWalksAreBounded) {
    // Every level's two kids are the same node: a walk without a visited set
    // would take 2^40 steps.
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript 3 0 R >> >>",
                                  "<< /Type /Pages /Kids [] /Count 0 >>"};
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        const int self = 3 + i, kid = 4 + i;
        objs.push_back(i + 1 < levels ? "<< /Kids [" + std::to_string(kid) + " 0 R " + std::to_string(kid) + " 0 R] >>"
                                      : "<< /Names [(a) (value) (b) (other)] >>");
        (void)self;
    }
    const Document d = Document::load(fixtures::make_pdf(objs));
    const auto start = std::chrono::steady_clock::now();
    const auto deep = name_tree_entries(d.catalog().get("Names").get("JavaScript"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(deep.size(), 2u);
    EXPECT_EQ(deep[0].first, "a");
    // Past the node budget the walk stops and says so.
    const NameTree cut = read_name_tree(d.catalog().get("Names").get("JavaScript"), 32);
    EXPECT_TRUE(cut.entries.empty());
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(read_name_tree(d.catalog().get("Names").get("JavaScript"), 40).complete);
}

TEST(ContentStreams, AnInlineImageIsOneOperation) {
    const std::string content =
        "q 1 0 0 1 0 0 cm\nBI /W 2 /H 1 /CS /G /BPC 8 ID \x01\x02\nEI Q 0.5 g (a\\)b) Tj [1 (x)] TJ /Tag <</A 1>> BDC "
        "EMC";
    const auto ops = parse_content(content);
    std::vector<std::string> names;
    for (const auto& op : ops) names.push_back(op.op);
    EXPECT_EQ(names, (std::vector<std::string>{"q", "cm", "BI", "Q", "g", "Tj", "TJ", "BDC", "EMC"}));
    const Operation& image = ops[2];
    ASSERT_EQ(image.operands.size(), 9u);
    EXPECT_TRUE(image.operands[0].is_name("W"));
    EXPECT_EQ(image.operands[8].string_bytes(), "\x01\x02\n");
    EXPECT_EQ(ops[5].operands[0].string_bytes(), "a)b");
    // Encoding and parsing again gives the same operations.
    const std::string encoded = encode_content(ops);
    const auto again = parse_content(encoded);
    ASSERT_EQ(again.size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(again[i].op, ops[i].op);
        ASSERT_EQ(again[i].operands.size(), ops[i].operands.size()) << ops[i].op;
        for (std::size_t k = 0; k < ops[i].operands.size(); ++k)
            EXPECT_EQ(again[i].operands[k].unparse(), ops[i].operands[k].unparse());
    }
}

TEST(ContentStreams, PageContentJoinsItsStreams) {
    const Bytes doc =
        fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R 5 0 R] >>",
                            fixtures::stream("", "q 1 g"), fixtures::stream("", "Q")});
    const Document d = Document::load(doc);
    EXPECT_EQ(page_content(d.pages().at(0)), "q 1 g\nQ");
    EXPECT_EQ(parse_content(page_content(d.pages().at(0))).size(), 3u);
}
