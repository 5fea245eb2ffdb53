/*
 * Checks how documents, their objects and their page content are read, mostly by building a PDF in
 * memory, loading it and walking from the catalog or a page to the value in question. The content
 * tests hand a string straight to parse_content or first join a page's streams with page_content.
 * Several of them encode the parsed operations again to show that nothing is lost on the way. The
 * tests on limits pair a bound that just fits with one that is just too small, so an error of one
 * in the counting shows up. No state is shared between the tests.
 */
#include "pdf/document.hpp"

#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>

#include <zlib.h>

using namespace vellumo::pdf;

TEST(Document, PasswordsAndTheEmptyUserPassword) {
    const Bytes plain = fixtures::pages_pdf(1);
    const Bytes locked = fixtures::qpdf_encrypt(plain, "user", "owner", {"256"});
    const Bytes open_owner_only = fixtures::qpdf_encrypt(plain, "", "owner", {"256"});

    EXPECT_FALSE(Document::load(plain).was_encrypted());
    // A missing password and a wrong one give the same PasswordError. Either the user or the owner
    // password opens the file.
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

    // The handler for PasswordError stands first, so that a damaged file reported as a locked one
    // fails here even if that error is also a LoadError. The second handler only asks for a
    // message that is not empty.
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
    // The keys are written out of order on purpose, and the document has only objects 1 and 2, so
    // /Ref points at nothing.
    const Bytes doc = fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R /Zeta 1 /Alpha 2 /Gone null /Ref 9 0 R >>",
                                          "<< /Type /Pages /Kids [] /Count 0 >>"});
    const Document d = Document::load(doc);
    const Object cat = d.catalog();
    EXPECT_FALSE(cat.has("Gone"));
    EXPECT_TRUE(cat.get("Gone").is_null());
    // A reference to an object that does not exist reads as null.
    EXPECT_TRUE(cat.get("Ref").is_null());
    // Both /Gone and /Ref are left out of the list: a key whose reference leads nowhere counts as
    // absent, just like a literal null. The rest come sorted, not in the order written, which was
    // Type, Pages, Zeta, Alpha.
    EXPECT_EQ(cat.keys(), (std::vector<std::string>{"Alpha", "Pages", "Type", "Zeta"}));
    EXPECT_TRUE(cat.get("Pages").is_reference());
    EXPECT_EQ(cat.get("Pages").id(), (ObjectId{2, 0}));
    EXPECT_TRUE(cat.get("Type").is_name("Catalog"));
}

TEST(Document, TextStrings) {
    // The length is passed because the text holds zero bytes, at which a string built from the
    // bare literal would end. The leading FE FF marks the rest as big-endian UTF-16.
    EXPECT_EQ(Object::string(std::string("\xFE\xFF\x00H\x00i", 6)).text(), "Hi");
    // The units D83D and DE00 form one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 is U+1F600,
    // four bytes in UTF-8.
    EXPECT_EQ(Object::string(std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)).text(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Object::string("\xFE\xFF\xD8\x3D").text(), "\xEF\xBF\xBD");  // unpaired surrogate
    EXPECT_EQ(Object::string("caf\xE9").text(), "caf\xC3\xA9");            // PDFDocEncoding
    // The literal is split before the "a" because a hexadecimal escape takes every hex digit that
    // follows it, so "\x00a" would be one character. In the five-byte case below, the last byte 41
    // becomes the unit 4100, which is E4 84 80 in UTF-8.
    EXPECT_EQ(script_text_of(std::string("\xFE\xFF\x00"
                                         "a",
                                         4)),
              "a");
    // An odd last byte is the high byte of a last unit.
    EXPECT_EQ(script_text_of(std::string("\xFE\xFF\x00"
                                         "a\x41",
                                         5)),
              "a\xE4\x84\x80");
    // Without the byte order mark the ASCII bytes stay as they are, and the lone FF, which can't
    // occur in UTF-8, turns into the replacement character U+FFFD.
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
        // Node i is object 3 + i and names object 4 + i twice. With 40 levels the tree is objects
        // 3 to 42, and only the last one holds entries, two name and value pairs.
        objs.push_back(i + 1 < levels ? "<< /Kids [" + std::to_string(kid) + " 0 R " + std::to_string(kid) + " 0 R] >>"
                                      : "<< /Names [(a) (value) (b) (other)] >>");
        (void)self;
    }
    const Document d = Document::load(fixtures::make_pdf(objs));
    // 2^40 paths if every repeated kid were walked again: it ends at all.
    const auto deep = name_tree_entries(d.catalog().get("Names").get("JavaScript"));
    // The single leaf is read once, so its two pairs appear once each, however many paths lead to
    // it.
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
    // ID and EI do not appear as operators of their own; the whole image stands under BI.
    EXPECT_EQ(names, (std::vector<std::string>{"q", "cm", "BI", "Q", "g", "Tj", "TJ", "BDC", "EMC"}));
    const Operation& image = ops[2];
    // The four key and value pairs give eight operands, and the image data comes last as a ninth,
    // a string. The line feed before EI is kept as part of that data.
    ASSERT_EQ(image.operands.size(), 9u);
    EXPECT_TRUE(image.operands[0].is_name("W"));
    EXPECT_EQ(image.operands[8].string_bytes(), "\x01\x02\n");
    EXPECT_EQ(ops[5].operands[0].string_bytes(), "a)b");
    // Encoding and parsing again gives the same operations.
    const std::string encoded = encode_content(ops);
    const auto again = parse_content(encoded);
    // The loop indexes both lists with the same i, so a difference in length has to end the test
    // here. Operands are then compared by their written form, which covers nested arrays and
    // dictionaries too.
    ASSERT_EQ(again.size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(again[i].op, ops[i].op);
        ASSERT_EQ(again[i].operands.size(), ops[i].operands.size()) << ops[i].op;
        for (std::size_t k = 0; k < ops[i].operands.size(); ++k)
            EXPECT_EQ(again[i].operands[k].unparse(), ops[i].operands[k].unparse());
    }
}

TEST(ContentStreams, IntegersWiderThan64BitsAreReadAsRealsAndKeepTheirText) {
    // operation and operand are indexes into the parsed result. A value of 0 means the wide number
    // sits inside an array or dictionary, so the operand itself has no number to compare and only
    // the written text is checked.
    struct Case {
        std::string content;
        std::size_t operation, operand;
        double value;
    } cases[] = {
        {"99999999999999999999 0 m 1 1 l S", 0, 0, 1e20},
        {"0 -123456789012345678901234567890 m", 0, 1, -1.2345678901234568e29},
        {"q BT [(a) 100000000000000000000000 (b)] TJ ET Q", 2, 0, 0},
        {"/Tag << /N 18446744073709551616 >> BDC EMC 5 w", 0, 1, 0},
        // The same text inside an inline image's data is data, not a number.
        {"BI /W 1 /H 1 /CS /G /BPC 8 ID 99999999999999999999\nEI 99999999999999999999 w", 1, 0, 1e20},
    };
    for (const auto& c : cases) {
        std::vector<Operation> ops;
        ASSERT_NO_THROW(ops = parse_content(c.content)) << c.content;
        ASSERT_GT(ops.size(), c.operation) << c.content;
        const Object& operand = ops[c.operation].operands.at(c.operand);
        // The value is compared as a double, which can't hold all the digits. The text comparison
        // below is what shows that none were dropped.
        if (c.value != 0) EXPECT_DOUBLE_EQ(*operand.number_value(), c.value) << c.content;
        // Written again, each number reads as it stood.
        const std::string encoded = encode_content(ops);
        for (const char* wide : {"99999999999999999999", "-123456789012345678901234567890", "100000000000000000000000",
                                 "18446744073709551616"}) {
            // Counts the places where the digits stand unchanged. A match followed by another
            // digit or a point is not counted, so a number written back as
            // "99999999999999999999.0" would be noticed. The end of the text is treated as a
            // space.
            const auto count = [&](const std::string& text) {
                std::size_t n = 0;
                for (auto at = text.find(wide); at != std::string::npos; at = text.find(wide, at + 1)) {
                    const char after = at + std::strlen(wide) < text.size() ? text[at + std::strlen(wide)] : ' ';
                    if (after != '.' && !std::isdigit(static_cast<unsigned char>(after))) ++n;
                }
                return n;
            };
            // The inline image case holds the same digits twice, once as data and once as an
            // operand, so both must come back.
            if (c.content.find(wide) != std::string::npos)
                EXPECT_EQ(count(encoded), count(c.content)) << c.content << " -> " << encoded;
        }
        // No case contains a point, so one in the output would mean that a wide integer was
        // written in a real number's form.
        EXPECT_EQ(encoded.find(".") == std::string::npos, c.content.find(".") == std::string::npos) << encoded;
    }
    // A 64-bit integer is still an integer.
    EXPECT_TRUE(parse_content("9223372036854775807 w")[0].operands[0].is_integer());
}

TEST(ContentStreams, ABudgetRefusesWhatPassesIt) {
    // The pairs are operations, then values. Each operator costs one of both, and operands cost
    // further values: "q 1 0 0 1 0 0 cm Q" is 3 operations and 6 + 3 = 9 values. The inline image
    // with "n" takes 4 values for its keys and numbers, 1 for the data and 1 for each of the two
    // operators, 7 in all. left is what remains after a successful parse.
    struct Case {
        std::string content;
        ContentBudget budget;
        std::optional<LimitError::Bound> refused;
        ContentBudget left;
    } cases[] = {
        {"q 1 0 0 1 0 0 cm Q", {3, 9}, std::nullopt, {0, 0}},
        {"q 1 0 0 1 0 0 cm Q", {2, 100}, LimitError::Bound::Operations, {}},
        {"q 1 0 0 1 0 0 cm Q", {3, 8}, LimitError::Bound::Values, {}},
        // Array items count as values: [ (a) 1 (b) ] is four.
        {"[(a) 1 (b)] TJ", {5, 5}, std::nullopt, {4, 0}},
        {"[(a) 1 (b)] TJ", {5, 4}, LimitError::Bound::Values, {}},
        // Content longer than the budget is counted by the tokenizer first.
        {std::string(40, ' ') + "n n n n", {3, 100}, LimitError::Bound::Operations, {}},
        {"n n n n n n n n n n", {100, 9}, LimitError::Bound::Values, {}},
        {"n n n n n n n n n n", {10, 10}, std::nullopt, {0, 0}},
        // An inline image is one operation; its data one value.
        {"BI /W 1 /H 1 ID nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn EI n", {2, 7}, std::nullopt, {0, 0}},
        {"BI /W 1 /H 1 ID nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn EI n",
         {1, 7},
         LimitError::Bound::Operations,
         {}},
    };
    for (const auto& c : cases) {
        // parse_content takes what it uses out of the budget it is given, so each case works on a
        // copy and the remainder can be compared afterwards.
        ContentBudget budget = c.budget;
        try {
            parse_content(c.content, budget);
            EXPECT_FALSE(c.refused) << c.content;
            EXPECT_EQ(budget.operations, c.left.operations) << c.content;
            EXPECT_EQ(budget.values, c.left.values) << c.content;
        } catch (const LimitError& e) {
            // Ends the test when a case that should pass is refused, since the next line reads the
            // optional.
            ASSERT_TRUE(c.refused) << c.content << ": " << e.what();
            EXPECT_EQ(e.bound(), *c.refused) << c.content;
        }
    }
}

TEST(ContentStreams, DecodingStopsAtItsBound) {
    // 64 MiB of spaces and one operation, deflated to some 60 kilobytes.
    const std::size_t inflated = std::size_t{64} << 20;
    std::string deflated;
    {
        z_stream z{};
        deflateInit(&z, 9);
        const std::string chunk(1 << 20, ' ');
        std::string out(1 << 20, '\0');
        // The condition includes done == inflated, which gives one round more than the 64 chunks
        // of spaces. That last round feeds the single "n" and finishes the stream, so it inflates
        // to 64 MiB + 1 bytes.
        for (std::size_t done = 0; done <= inflated; done += chunk.size()) {
            const bool last = done + chunk.size() > inflated;
            const std::string in = last ? std::string("n") : chunk;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            z.avail_in = static_cast<uInt>(in.size());
            // A full output buffer may mean that more is waiting, so deflate is called again until
            // it leaves room. Stopping after one call could lose the end of the stream.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                deflated.append(out.data(), out.size() - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    const Bytes doc =
        fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R 5 0 R] >>",
                            fixtures::stream("/Filter /FlateDecode", deflated), fixtures::stream("", "q Q")});
    const Document d = Document::load(doc);
    const Object page = d.pages().at(0);
    const Object bomb = page.get("Contents").at(0);
    const auto start = std::chrono::steady_clock::now();
    try {
        // The bound is 1 MiB, a sixty-fourth of what the stream inflates to. ADD_FAILURE records a
        // missing refusal without leaving the test, so the later checks still run.
        bomb.decoded_data(1 << 20);
        ADD_FAILURE() << "not refused";
    } catch (const LimitError& e) {
        EXPECT_EQ(e.bound(), LimitError::Bound::Bytes);
    }
    const auto refused = std::chrono::steady_clock::now() - start;
    // The whole content: 64 MiB + 1, a line feed, "q Q".
    const std::size_t whole = inflated + 1 + 1 + 3;
    // The bound covers both streams and the line feed between them, and content of exactly that
    // size is accepted; one byte less is refused further down.
    EXPECT_EQ(page_content(page, whole).size(), whole);
    // The time of the refusal is subtracted, which leaves only that of the full read. Comparing
    // the two with a factor of 8 instead of 64 leaves room for timing noise.
    const auto decoded = std::chrono::steady_clock::now() - start - refused;
    // The refusal stopped inflating early.
    EXPECT_LT(refused * 8, decoded);
    EXPECT_THROW(page_content(page, whole - 1), LimitError);
    // An unfiltered stream is measured before it is read.
    const Object plain = page.get("Contents").at(1);
    // The stream holds the three bytes "q Q", so here too a bound equal to the size passes and one
    // below it throws.
    EXPECT_EQ(plain.decoded_data(3)->size(), 3u);
    EXPECT_THROW(plain.decoded_data(2), LimitError);
}

TEST(ContentStreams, PageContentJoinsItsStreams) {
    const Bytes doc =
        fixtures::make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R 5 0 R] >>",
                            fixtures::stream("", "q 1 g"), fixtures::stream("", "Q")});
    const Document d = Document::load(doc);
    // The line feed put between the streams keeps their tokens apart: without it "g" and "Q" would
    // run together as "gQ", and the parse below would not find the three operations q, g and Q.
    EXPECT_EQ(page_content(d.pages().at(0)), "q 1 g\nQ");
    EXPECT_EQ(parse_content(page_content(d.pages().at(0))).size(), 3u);
}
