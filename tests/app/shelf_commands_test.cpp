#include "app/shelf_commands.hpp"

#include "app/args.hpp"
#include "app/document_shelf.hpp"

#include <gtest/gtest.h>

#include <numeric>

using namespace vellumo::app;

namespace {

Bytes counting(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i % 251);
    return b;
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const CommandError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// A large file read in parts is answered by name; its ranges are the file's
// own bytes, from the shelf's buffer (no copy of the file is kept).
TEST(ShelfCommands, ALargeFileIsReadByNameInRangesAndWhole) {
    clear_document_shelf();
    const Bytes file = counting(kPartsMinimum + 7);
    Reply first = reply_for_reading(file, true);
    ASSERT_EQ(first.kind, Reply::Kind::Json);
    EXPECT_EQ(first.value["length"], file.size());
    const std::string name = first.value["name"];

    EXPECT_EQ(shelved_range(name, 0, 5), (Bytes{0, 1, 2, 3, 4}));
    EXPECT_EQ(shelved_range(name, file.size() - 2, file.size()), Bytes(file.end() - 2, file.end()));
    EXPECT_TRUE(shelved_range(name, 10, 10).empty());

    EXPECT_EQ(*find_shelved_document(name)->buffer, file);
}

// Small files, files too large to shelve and callers that did not ask keep the
// one reply with the bytes.
TEST(ShelfCommands, OtherReadsAnswerTheBytes) {
    clear_document_shelf();
    for (auto [size, in_parts] : {std::pair{kPartsMinimum - 1, true}, {kPartsMinimum, false}}) {
        Reply r = reply_for_reading(counting(size), in_parts);
        EXPECT_EQ(r.kind, Reply::Kind::ByteArray);
        EXPECT_EQ(r.bytes.size(), size);
    }
}

// A document inside a larger reply on the shelf is read within its own bounds.
TEST(ShelfCommands, APartOfAReplyIsReadWithinItsBounds) {
    clear_document_shelf();
    auto buffer = std::make_shared<const Bytes>(Bytes{'x', '%', 'P', 'D', 'F', 'y'});
    const std::string name = shelve_document({buffer, 1, 4});
    EXPECT_EQ(shelved_range(name, 0, 4), (Bytes{'%', 'P', 'D', 'F'}));
    EXPECT_EQ(shelved_range(name, 1, 4), (Bytes{'P', 'D', 'F'}));
    EXPECT_NE(error_of([&] { shelved_range(name, 0, 5); }), "(no error)") << "the rest of the buffer is not the document";
}

TEST(ShelfCommands, HostileRangesAndUnknownNamesAreRefused) {
    clear_document_shelf();
    const std::uint64_t n = kRangeMaximum * 2;
    const std::string name = shelve_document({std::make_shared<const Bytes>(counting(n)), 0, n});
    const std::uint64_t max = ~std::uint64_t{0};
    struct Case {
        std::uint64_t begin, end;
        const char* says;
    };
    for (const Case& c : {Case{0, n + 1, "outside the document"}, Case{n, n + 1, "outside the document"},
                          Case{5, 4, "outside the document"}, Case{max - 1, max, "outside the document"},
                          Case{max, 3, "outside the document"}, Case{0, kRangeMaximum + 1, "too large"},
                          Case{1, n, "too large"}}) {
        const std::string text = error_of([&] { shelved_range(name, c.begin, c.end); });
        EXPECT_NE(text.find(c.says), std::string::npos) << c.begin << ".." << c.end << ": " << text;
    }
    EXPECT_EQ(shelved_range(name, n - kRangeMaximum, n).size(), kRangeMaximum) << "the largest range is answered";

    for (const std::string& unknown : {std::string(), std::string("../../etc/passwd"), std::string("/etc/passwd"),
                                       name + "x", std::string(100000, 'a')}) {
        EXPECT_NE(error_of([&] { shelved_range(unknown, 0, 1); }).find("no longer held"), std::string::npos);
    }

    // A document that has left the shelf is gone.
    clear_document_shelf();
    EXPECT_NE(error_of([&] { shelved_range(name, 0, 1); }).find("no longer held"), std::string::npos);
}

// A document being read stays on the shelf while others come after it.
TEST(ShelfCommands, ADocumentBeingReadIsKeptBeforeOthers) {
    clear_document_shelf();
    const std::string reading = shelve_document({std::make_shared<const Bytes>(counting(10)), 0, 10});
    const std::string idle = shelve_document({std::make_shared<const Bytes>(counting(10)), 0, 10});
    for (std::size_t i = 0; i + 1 < kShelfCount; ++i) {
        EXPECT_EQ(shelved_range(reading, 0, 2), (Bytes{0, 1}));
        shelve_document({std::make_shared<const Bytes>(counting(10)), 0, 10});
    }
    EXPECT_FALSE(find_shelved_document(idle));
    EXPECT_EQ(shelved_range(reading, 8, 10), (Bytes{8, 9}));
}

// Through the command table: the arguments are read as the page sends them.
TEST(ShelfCommands, TheCommandsReadTheirArguments) {
    clear_document_shelf();
    const std::string name = shelve_document({std::make_shared<const Bytes>(counting(100)), 0, 100});
    CommandTable table;
    register_shelf_commands(table);
    const Command* range = table.find("read_document_range");
    ASSERT_TRUE(range);
    Args ok("read_document_range", Payload::json(Json{{"name", name}, {"begin", 3}, {"end", 6}}.dump()));
    Reply r = range->read(ok)();
    EXPECT_EQ(r.kind, Reply::Kind::Binary);
    EXPECT_EQ(r.bytes, (Bytes{3, 4, 5}));
    Args negative("read_document_range", Payload::json(Json{{"name", name}, {"begin", -1}, {"end", 6}}.dump()));
    EXPECT_THROW(range->read(negative), ArgError);
    Args path("read_document_range", Payload::json(Json{{"path", "/etc/passwd"}, {"begin", 0}, {"end", 6}}.dump()));
    EXPECT_THROW(range->read(path), ArgError);
}
