#include "app/document_shelf.hpp"
#include "app/args.hpp"

#include <gtest/gtest.h>

using namespace vellumo::app;

namespace {

ShelvedDocument shelved(std::size_t size, std::uint8_t fill) {
    return {std::make_shared<const Bytes>(size, fill), 0, size};
}

Bytes read_ref(const std::string& name) {
    Args a("scan_pdf_security", Payload::json(Json{{"data", {{"$ref", name}}}}.dump()));
    return a.document("data").take();
}

}  // namespace

TEST(DocumentShelf, AReferenceReadsTheSameBytesAsTheReplyCarried) {
    clear_document_shelf();
    auto buffer = std::make_shared<const Bytes>(Bytes{'h', 'e', 'a', 'd', '%', 'P', 'D', 'F', 't'});
    const std::string name = shelve_document({buffer, 4, 4});
    EXPECT_EQ(read_ref(name), (Bytes{'%', 'P', 'D', 'F'}));
    Args list("merge_pdfs", Payload::json(Json{{"l", {{{"$ref", name}}, {1}}}}.dump()));
    EXPECT_EQ(list.byte_array_list("l"), (std::vector<Bytes>{{'%', 'P', 'D', 'F'}, {1}}));

    // A command that only reads the document reads it on the shelf, and keeps
    // it while it reads, even once the shelf has let it go.
    Args check("scan_pdf_security", Payload::json(Json{{"data", {{"$ref", name}}}}.dump()));
    const SharedBytes view = check.document("data").view();
    EXPECT_EQ(view.bytes().data(), buffer->data() + 4);
    const std::weak_ptr<const Bytes> watch = buffer;
    buffer.reset();
    clear_document_shelf();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(view.copy(), (Bytes{'%', 'P', 'D', 'F'}));
}

// The shelf holds a few documents only: the oldest go first, and a name that is
// gone answers a value the page recognises, so that it sends the bytes instead.
TEST(DocumentShelf, IsBoundedAndAGoneNameSaysSo) {
    clear_document_shelf();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kShelfCount + 1; ++i) names.push_back(shelve_document(shelved(10, std::uint8_t(i))));
    EXPECT_EQ(read_ref(names.back()), Bytes(10, std::uint8_t(kShelfCount)));
    EXPECT_FALSE(find_shelved_document(names.front()));

    const std::string big = shelve_document(shelved(kShelfBytes / 2 + 1, 1));
    const std::string bigger = shelve_document(shelved(kShelfBytes / 2 + 1, 2));
    EXPECT_FALSE(find_shelved_document(big)) << "the total stays within its bound";
    EXPECT_TRUE(find_shelved_document(bigger));

    try {
        read_ref(names.front());
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_EQ(e.value(), (Json{{"$documentGone", names.front()}}));
    }
    Args wrong("cmd", Payload::json(R"({"data":{"$ref":5}})"));
    EXPECT_THROW(wrong.document("data"), ArgError);
    clear_document_shelf();
}
