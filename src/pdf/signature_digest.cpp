/*
 * Turns signed byte ranges of a document into lowercase hexadecimal digests with OpenSSL. The
 * registered command takes the document's view and the raw request list first, then returns a
 * closure that does the parsing and hashing. That closure has read_requests check the shape of the
 * whole list before anything is hashed, then calls digest_of_ranges once per request, which checks
 * the algorithm name and the bounds. Problems surface as CommandError, and one bad request ends
 * the whole command without partial answers.
 */
#include "pdf/signature_digest.hpp"

#include "app/args.hpp"
#include "platform/format.hpp"

#include <openssl/evp.h>

#include <memory>

namespace vellumo::pdf {

using app::CommandError;
using app::Json;
using app::Reply;
using app::RunMode;

namespace {

// Matches names exactly, so "SHA256" or "sha-256" is refused like an unknown name.
const EVP_MD* digest_named(const std::string& name) {
    if (name == "md5") return EVP_md5();
    if (name == "sha1") return EVP_sha1();
    if (name == "sha256") return EVP_sha256();
    if (name == "sha384") return EVP_sha384();
    if (name == "sha512") return EVP_sha512();
    throw CommandError(vellumo::format("Unsupported digest algorithm: {}", name));
}

struct Request {
    std::string algorithm;
    std::vector<std::uint64_t> ranges;
};

std::vector<Request> read_requests(const Json& list) {
    if (!list.is_array() || list.size() > kMaximumDigestRequests)
        throw CommandError(vellumo::format("The digests asked for must be a list of at most {}",
                                           kMaximumDigestRequests));
    std::vector<Request> out;
    for (const Json& item : list) {
        if (!item.is_object() || !item.contains("algorithm") || !item["algorithm"].is_string() ||
            !item.contains("ranges") || !item["ranges"].is_array())
            throw CommandError("Each digest asked for needs an algorithm and its ranges");
        Request r{item["algorithm"].get<std::string>(), {}};
        for (const Json& v : item["ranges"]) {
            // Refuses negative numbers and fractions, so the conversion to an unsigned 64-bit
            // value below cannot change what was asked for.
            if (!v.is_number_unsigned()) throw CommandError("A signed range must be whole numbers");
            r.ranges.push_back(v.get<std::uint64_t>());
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

std::string digest_of_ranges(std::span<const std::uint8_t> data, const std::string& algorithm,
                             const std::vector<std::uint64_t>& ranges) {
    const EVP_MD* md = digest_named(algorithm);
    if (ranges.size() % 2 != 0) throw CommandError("Signed ranges come in pairs of start and length");
    // All pairs are checked before hashing starts. The length is compared with what remains after
    // the start, because start + length could wrap round in 64 bits. With 100 bytes, 90+10 passes
    // and 90+20 is refused, since 20 > 10; 100+0 passes as an empty range.
    for (std::size_t i = 0; i < ranges.size(); i += 2)
        if (ranges[i] > data.size() || ranges[i + 1] > data.size() - ranges[i])
            throw CommandError(vellumo::format("The range {}+{} is outside the document ({} bytes)", ranges[i],
                                               ranges[i + 1], data.size()));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) throw CommandError("The digest could not be started");
    // One context takes the ranges in list order, so the result equals the digest of their bytes
    // joined together; swapping two pairs generally changes it. An empty list gives the digest of
    // no data.
    for (std::size_t i = 0; i < ranges.size(); i += 2)
        if (EVP_DigestUpdate(ctx.get(), data.data() + ranges[i], static_cast<std::size_t>(ranges[i + 1])) != 1)
            throw CommandError("The digest could not be computed");
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1) throw CommandError("The digest could not be computed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    // Each byte gives two digits, high half first: 0xa7 becomes "a7".
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[out[i] >> 4]);
        hex.push_back(kHex[out[i] & 15]);
    }
    return hex;
}

void register_signature_commands(app::CommandTable& table) {
    table.add("digest_signed_ranges", RunMode::Pool, [](app::Args& a) {
        auto data = a.document("data").view();
        auto requests = a.value("digests");
        return [data = std::move(data), requests = std::move(requests)] {
            Json answers = Json::array();
            for (const Request& r : read_requests(requests))
                answers.push_back(digest_of_ranges(data, r.algorithm, r.ranges));
            return Reply::json(std::move(answers));
        };
    });
}

}  // namespace vellumo::pdf
