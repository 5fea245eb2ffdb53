// digest_signed_ranges through the dispatcher: the digests of the signed
// ranges as the page sends them (bytes framed beside the JSON, or by their
// shelf name), and clear errors for what the page must not trust.
#include "pdf/signature_digest.hpp"

#include "app/document_shelf.hpp"
#include "command_harness.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace vellumo;
using namespace vellumo::app;

namespace {

struct Harness : vellumo::testing::CommandHarness {
    // Adds the signature commands to the harness's table, so the tests call digest_signed_ranges
    // by name with JSON arguments, as the page does.
    Harness() { pdf::register_signature_commands(table); }
};

// "ab" + a gap + "c": the signed ranges [0,2] and [4,1] are "abc".
const std::string kFile = "ab<>c";

// The $bytes entry says which part of the bytes framed beside the JSON is the document: here all
// five, from 0.
Json framed_args(Json digests) {
    return Json{{"data", {{"$bytes", {0, kFile.size()}}}}, {"digests", std::move(digests)}};
}

}  // namespace

TEST(SignatureDigest, EveryAlgorithmOverTheRangesInOrder) {
    Harness h;
    Json asked = Json::array();
    // Ranges are a flat list of start and length pairs: 0,2 takes "ab", 4,1 takes "c", and the two
    // bytes between them are skipped.
    for (const char* name : {"md5", "sha1", "sha256", "sha384", "sha512"})
        asked.push_back({{"algorithm", name}, {"ranges", {0, 2, 4, 1}}});
    Reply r = h.call_framed("digest_signed_ranges", framed_args(asked), kFile);
    ASSERT_FALSE(r.is_error()) << r.value;
    // Digests come back in the order asked for, as lower-case hex, and each is the well-known
    // value for "abc".
    EXPECT_EQ(r.value, (Json{"900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                             "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca"
                             "134c825a7",
                             "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a"
                             "3feebbd454d4423643ce80e2a9ac94fa54ca49f"}));
}

// A document the back end holds is named, not sent again.
TEST(SignatureDigest, AShelvedDocumentIsNamed) {
    Harness h;
    // The shelf is not part of the harness, so it is emptied first in case another test left
    // documents on it.
    clear_document_shelf();
    auto buffer = std::make_shared<const Bytes>(kFile.begin(), kFile.end());
    // The slice covers the whole buffer, and the returned name is all that the request below sends
    // in place of the bytes.
    const std::string name = shelve_document({buffer, 0, buffer->size()});
    Reply r = h.call("digest_signed_ranges",
                     {{"data", {{"$ref", name}}},
                      {"digests", {{{"algorithm", "sha256"}, {"ranges", {0, 2, 4, 1}}}}}});
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(r.value, (Json{"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}));
}

TEST(SignatureDigest, WhatCannotBeHashedIsRefused) {
    Harness h;
    const struct {
        Json digests;
        // The file has 5 bytes, so 4+2 ends at 6 and is refused, and 6+0 is refused for its start
        // although it is empty. The sum 1+18446744073709551615 wraps round to 0 in 64 bits, so a
        // check on the plain sum would let it pass.
        std::string error;
    } cases[] = {
        {{{{"algorithm", "sha3-256"}, {"ranges", {0, 2}}}}, "Unsupported digest algorithm: sha3-256"},
        {{{{"algorithm", "sha256"}, {"ranges", {0, 2, 4}}}}, "Signed ranges come in pairs of start and length"},
        {{{{"algorithm", "sha256"}, {"ranges", {0, 2, 4, 2}}}}, "The range 4+2 is outside the document (5 bytes)"},
        {{{{"algorithm", "sha256"}, {"ranges", {6, 0}}}}, "The range 6+0 is outside the document (5 bytes)"},
        {{{{"algorithm", "sha256"}, {"ranges", {0, -1}}}}, "A signed range must be whole numbers"},
        {{{{"algorithm", "sha256"}, {"ranges", {1, 18446744073709551615ull}}}},
         "The range 1+18446744073709551615 is outside the document (5 bytes)"},
        {{{{"ranges", {0, 2}}}}, "Each digest asked for needs an algorithm and its ranges"},
        {Json::object(), "The digests asked for must be a list of at most 256"},
    };
    for (const auto& c : cases) {
        Reply r = h.call_framed("digest_signed_ranges", framed_args(c.digests), kFile);
        // Stops at the first request that is accepted, since its value would be digests and not an
        // error text to compare.
        ASSERT_TRUE(r.is_error()) << c.digests;
        EXPECT_EQ(r.value, c.error) << c.digests;
    }
}
