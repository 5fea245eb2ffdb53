/*
 * Turns passwords into Argon2id PHC strings, checks passwords against such strings, and digests
 * tokens with SHA-256. Hashing and checking both fill an argon2_context through context_for and
 * hold an ArgonTurn during the library call. They differ in their parameters: a new hash uses the
 * constants of the header, while a check uses those parsed from the stored string. The semaphore
 * behind argon_gate is the state that calls share.
 */
#include "pairing/hashing.hpp"

#include "platform/random.hpp"
#include "text/conversions.hpp"

#include "forms/base64.hpp"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/mman.h>

#include <charconv>
#include <semaphore>
#include <vector>

namespace vellumo::share {

namespace {

constexpr std::size_t kSalt = 16, kHash = 32;

// A hash of a password nobody has, with the same parameters, so that checking a
// missing login runs the same Argon2 work as checking a wrong password.
constexpr const char* kDecoy =
    "$argon2id$v=19$m=19456,t=2,p=1$dmVsbHVtb2RlY295c2FsdDE$C1OGdidFv4lYUsEsK0ZZxiV1MkLxBqkD6exuYrh83ro";

// At most this many Argon2 runs at once in the process; the others wait their turn.
std::counting_semaphore<kArgonAtOnce>& argon_gate() {
    // Built on first use, which C++ makes thread-safe for a local static, and shared by all
    // callers in the process.
    static std::counting_semaphore<kArgonAtOnce> gate(kArgonAtOnce);
    return gate;
}

// Holds one slot of the gate for its lifetime, so the slot comes back on every way out of the
// scope. Copying is deleted because a copy would release a slot it never acquired. With four
// slots, hashes at the header's 19,456 KiB use at most 76 MiB together.
class ArgonTurn {
public:
    ArgonTurn() { argon_gate().acquire(); }
    ~ArgonTurn() { argon_gate().release(); }
    ArgonTurn(const ArgonTurn&) = delete;
    ArgonTurn& operator=(const ArgonTurn&) = delete;
};

// Argon2's working memory is mapped for each run and unmapped after it, so it is
// given back to the system at once (from the allocator, a freed block this size
// would stay with the thread's arena).
int map_memory(std::uint8_t** memory, std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not as null. *memory is left untouched then, and the
    // error code tells the library that it has no block to work on.
    if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
    *memory = static_cast<std::uint8_t*>(p);
    return ARGON2_OK;
}

void unmap_memory(std::uint8_t* memory, std::size_t bytes) {
    // The block holds data derived from the password, so it is wiped before it is returned.
    // OPENSSL_cleanse is used because a plain memset before the unmapping could be optimised away.
    OPENSSL_cleanse(memory, bytes);
    ::munmap(memory, bytes);
}

// PHC Base64: the standard alphabet without padding.
std::string phc_base64(std::span<const std::uint8_t> bytes) {
    // A 16-byte salt encodes to 24 characters and loses two "=", leaving 22; a 32-byte hash goes
    // from 44 to 43.
    std::string text = base64_encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

std::optional<Bytes> phc_unbase64(std::string_view text) {
    // Puts back the padding that phc_base64 removed, 22 characters becoming 24, since the decoder
    // is given padded text. A truthy base64_check means the text was rejected.
    std::string padded(text);
    while (padded.size() % 4 != 0) padded.push_back('=');
    if (base64_check(padded)) return std::nullopt;
    return base64_decode(padded);
}

// "$argon2id$v=19$m={m},t={t},p={p}${salt}${hash}" read into its parts.
struct Phc {
    std::uint32_t memory = 0, passes = 0, lanes = 0;
    Bytes salt, hash;
};

// Consumes the prefix and the digits after it: from "$m=19456,t=2" with "$m=" it reads 19456 and
// leaves ",t=2". No digits, or a value beyond 32 bits, gives false. The prefix may already be gone
// by then, so the caller must give up rather than try another.
bool take_number(std::string_view& text, std::string_view prefix, std::uint32_t& out) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// Reads the fields strictly in the order in which argon2_hash_password_with_salt writes them. An
// empty hash is refused because verify_password takes its output size from it.
std::optional<Phc> parse_phc(std::string_view text) {
    Phc phc;
    std::uint32_t version = 0;
    if (!text.starts_with("$argon2id")) return std::nullopt;
    // 9 is the length of "$argon2id"; the "$" before "v=" stays for take_number.
    text.remove_prefix(9);
    if (!take_number(text, "$v=", version) || version != ARGON2_VERSION_13) return std::nullopt;
    if (!take_number(text, "$m=", phc.memory) || !take_number(text, ",t=", phc.passes) ||
        !take_number(text, ",p=", phc.lanes) || !text.starts_with('$'))
        return std::nullopt;
    text.remove_prefix(1);
    const std::size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    auto salt = phc_unbase64(text.substr(0, dollar));
    auto hash = phc_unbase64(text.substr(dollar + 1));
    if (!salt || !hash || hash->empty()) return std::nullopt;
    phc.salt = std::move(*salt);
    phc.hash = std::move(*hash);
    return phc;
}

// The context keeps pointers, not copies, so password, salt and output must outlive the library
// call. The const_casts only fit the library's field types: the default flags do not ask it to
// clear the password. `lanes` affects the resulting hash, `threads` only how it is computed.
argon2_context context_for(std::string_view password, std::span<const std::uint8_t> salt, std::uint8_t* out,
                           std::size_t out_size, std::uint32_t passes, std::uint32_t memory, std::uint32_t lanes) {
    argon2_context c{};
    c.out = out;
    c.outlen = static_cast<std::uint32_t>(out_size);
    c.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    c.pwdlen = static_cast<std::uint32_t>(password.size());
    c.salt = const_cast<std::uint8_t*>(salt.data());
    c.saltlen = static_cast<std::uint32_t>(salt.size());
    c.t_cost = passes;
    c.m_cost = memory;
    c.lanes = lanes;
    c.threads = 1;
    c.version = ARGON2_VERSION_13;
    c.allocate_cbk = map_memory;
    c.free_cbk = unmap_memory;
    c.flags = ARGON2_DEFAULT_FLAGS;
    return c;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> out{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
    return out;
}

// Unsalted, so one token always gives the same text and the book can find a computer by comparing
// hashes.
std::string token_hash(std::string_view token) {
    return hex_lower(sha256(token));
}

std::string argon2_hash_password_with_salt(std::string_view password, std::span<const std::uint8_t> salt) {
    std::array<std::uint8_t, kHash> out{};
    argon2_context c =
        context_for(password, salt, out.data(), out.size(), kArgonPasses, kArgonMemoryKiB, kArgonLanes);
    int rc = ARGON2_OK;
    {
        // The inner block ends the turn right after the run, before the result is encoded or an
        // error thrown.
        ArgonTurn turn;
        rc = argon2id_ctx(&c);
    }
    if (rc != ARGON2_OK) throw std::runtime_error(std::string("could not hash password: ") + argon2_error_message(rc));
    return "$argon2id$v=19$m=" + std::to_string(kArgonMemoryKiB) + ",t=" + std::to_string(kArgonPasses) +
           ",p=" + std::to_string(kArgonLanes) + "$" + phc_base64(salt) + "$" + phc_base64(out);
}

std::string argon2_hash_password(std::string_view password) {
    // The fresh salt gives the same password a different string each time, so two strings cannot
    // be compared to test a password.
    return argon2_hash_password_with_salt(password, platform::random_bytes(kSalt));
}

bool verify_password(const std::optional<std::string>& stored, std::string_view password) {
    // Costs come from the stored string, so a hash made with other parameters can still be
    // checked. An unreadable string returns false at once, without an Argon2 run.
    std::optional<Phc> phc = parse_phc(stored ? *stored : kDecoy);
    if (!phc) return false;
    Bytes out(phc->hash.size());
    argon2_context c =
        context_for(password, phc->salt, out.data(), out.size(), phc->passes, phc->memory, phc->lanes);
    int rc = ARGON2_OK;
    {
        ArgonTurn turn;
        rc = argon2_verify_ctx(&c, reinterpret_cast<const char*>(phc->hash.data()), Argon2_id);
    }
    // `stored` is part of the answer so that even a password matching the decoy is refused. A
    // mismatch and a failed run both arrive as a code other than ARGON2_OK.
    return stored && rc == ARGON2_OK;
}

}  // namespace vellumo::share
