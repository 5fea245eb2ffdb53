// Hashing and pairing, against other implementations: sha256sum for token hashes,
// Debian's argon2 tool for the password hashes (both ways), Python's hmac for the
// proofs given the stretched key.
#include "pairing/pairing.hpp"
#include "pairing/hashing.hpp"
#include "text/conversions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace vellumo::share {
namespace {

// Computes token hashes, Argon2 password hashes and pairing proofs and compares them with the text
// that outside programs print for the same input. run() hands a command to the shell and returns
// its trimmed output, which a test then sets beside the library's own result. The proof and window
// tests share one fingerprint and nonce, because a key and a proof match only when both were made
// from the same pair. The window test depends on its order: a wrong proof uses up an attempt that
// the later lines count.
std::string run(const std::string& cmd) {
    FILE* p = ::popen(cmd.c_str(), "r");
    // The failure comes back as text, so the caller's comparison fails with a readable value and
    // fread never sees a null stream.
    if (!p) return "popen failed";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '-')) out.pop_back();
    // For piped input sha256sum prints the digest, two spaces and "-"; with that tail trimmed, the
    // 64 hex digits remain.
    return out;
}

TEST(Hashing, TokenHashMatchesSha256sum) {
    // printf '%s' adds no newline, which would change the digest. The tokens sit inside single
    // quotes in the command, so none may contain one.
    for (const std::string token : {"", "ABCDEFGHJKLMNPQRTUVWXY23", "abcdefghjklmnpqrtuvwxy23"}) {
        const std::string ours = token_hash(token);
        EXPECT_EQ(ours.size(), 64u);
        EXPECT_EQ(ours, run("printf '%s' '" + token + "' | sha256sum")) << token;
    }
    EXPECT_NE(token_hash("ABCD"), token_hash("ABCd"));
}

TEST(Hashing, Argon2AgreesWithTheArgon2Tool) {
    // GTEST_SKIP leaves the whole test, including the checks further down that do not call the
    // tool.
    if (::access("/usr/bin/argon2", X_OK) != 0) GTEST_SKIP() << "the argon2 tool is not installed";
    const std::string salt = "vellumo-test-salt";
    // The tool takes its version in hexadecimal: 13 here is the v=19 in the encoded hash. With -e
    // it prints just that encoded form.
    const std::string theirs =
        run("printf '%s' 'correct horse' | /usr/bin/argon2 '" + salt + "' -id -v 13 -t 2 -k 19456 -p 1 -l 32 -e");
    const std::string ours = argon2_hash_password_with_salt(
        "correct horse", std::span(reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size()));
    EXPECT_EQ(ours, theirs);
    EXPECT_TRUE(verify_password(theirs, "correct horse"));
    EXPECT_FALSE(verify_password(theirs, "correct horsE"));

    // Each call draws its own salt, so the same password gives two different strings and a stored
    // hash can be checked only through verify_password.
    const std::string a = argon2_hash_password("pw"), b = argon2_hash_password("pw");
    EXPECT_NE(a, b);
    // The prefix checked below is 31 characters. The other 66 are 22 of unpadded base64 for a
    // 16-byte salt, a "$" and 43 for a 32-byte hash.
    EXPECT_EQ(a.size(), 97u);
    EXPECT_TRUE(a.starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
    EXPECT_TRUE(verify_password(a, "pw"));
    EXPECT_TRUE(verify_password(argon2_hash_password(""), ""));
    // Text that does not parse as a hash counts as a failed check and does not throw.
    EXPECT_FALSE(verify_password(std::string("not a hash"), "pw"));
}

TEST(Hashing, UnknownLoginCostsAnArgon2Check) {
    using Clock = std::chrono::steady_clock;
    // Hashed before the first clock reading, so that its cost is not counted in the wrong-password
    // time.
    const std::string stored = argon2_hash_password("pw");
    auto t0 = Clock::now();
    EXPECT_FALSE(verify_password(stored, "wrong"));
    const auto wrong = Clock::now() - t0;
    t0 = Clock::now();
    EXPECT_FALSE(verify_password(std::nullopt, "pw"));
    const auto missing = Clock::now() - t0;
    // The factor leaves room for timing noise: if a wrong password takes 30 ms, the missing login
    // must take more than 10 ms. An immediate return would fall far below that.
    EXPECT_GT(missing * 3, wrong) << "the missing login was answered without the Argon2 work";
}

TEST(Pairing, CodesAndTokens) {
    const std::string code = new_pairing_code();
    // Two groups of four and a dash make 9. This is an ASSERT because code[4] is read next.
    ASSERT_EQ(code.size(), 9u);
    EXPECT_EQ(code[4], '-');
    const std::string token = random_token();
    EXPECT_EQ(token.size(), 24u);
    for (const char c : normalize_pairing_code(code) + token)
        EXPECT_NE(kPairingAlphabet.find(c), std::string_view::npos) << c;
    EXPECT_EQ(kPairingAlphabet.size(), 30u);
    EXPECT_EQ(kClientLabel.size(), 22u);
    EXPECT_EQ(kServerLabel.size(), 22u);
}

TEST(Pairing, SymbolsAreEquallyLikely) {
    // "byte modulo 30" would give the first 16 symbols 9/256 and the others 8/256:
    // about 10,547 against 9,375 in 300,000 draws. Rejection sampling gives 10,000 each
    // (standard deviation about 98).
    std::map<char, int> counts;
    for (const char c : random_symbols(300000)) ++counts[c];
    ASSERT_EQ(counts.size(), 30u);
    // The band is about five standard deviations wide on each side, yet the biased counts of
    // 10,547 and 9,375 both fall outside it.
    for (const auto& [symbol, n] : counts) EXPECT_NEAR(n, 10000, 500) << symbol;
}

// Both values go unquoted onto a shell command line, so they must stay free of spaces and shell
// characters.
const std::string kFingerprint = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kNonce = "ABCDEFGHJKLMNPQRTUVWXY23";

TEST(Pairing, ProofsMatchPythonHmac) {
    const PairingKey key = stretch_pairing_code("abcd-2345", kFingerprint, kNonce);
    // The script uses double quotes throughout because the shell gets it inside single quotes. An
    // 8-byte length before each part fixes the boundaries: "ab" then "c" gives other bytes than
    // "a" then "bc".
    const std::string script =
        "import hmac, hashlib, sys\n"
        "key = bytes.fromhex(sys.argv[1])\n"
        "def part(b): return len(b).to_bytes(8, \"big\") + b\n"
        "for label in (b\"vellumo-pair-client-v1\", b\"vellumo-pair-server-v1\"):\n"
        " print(hmac.new(key, part(label) + part(sys.argv[2].encode()) + part(sys.argv[3].encode()), "
        "hashlib.sha256).hexdigest())";
    const std::string python =
        run(std::string(VELLUMO_PYTHON) + " -c '" + script + "' " + hex_lower(key) + " " + kFingerprint + " " + kNonce);
    EXPECT_EQ(python, client_proof(key, kFingerprint, kNonce) + "\n" + server_proof(key, kFingerprint, kNonce));

    // The key is the code stretched: every typed form of one code gives the same key.
    for (const char* typed : {"ABCD2345", "abcd2345", " a b c d - 2 3 4 5 "})
        EXPECT_EQ(stretch_pairing_code(typed, kFingerprint, kNonce), key) << typed;
    EXPECT_NE(stretch_pairing_code("ABCD2346", kFingerprint, kNonce), key);
    // Swapping the two values must change the key, so each has its own place in the stretching.
    EXPECT_NE(stretch_pairing_code("ABCD2345", kNonce, kFingerprint), key);
    EXPECT_NE(client_proof(key, kNonce, kFingerprint), client_proof(key, kFingerprint, kNonce));
    // The label is all that differs here, so a client proof cannot be sent back as the server's.
    EXPECT_NE(client_proof(key, kFingerprint, kNonce), server_proof(key, kFingerprint, kNonce));
    // The proof is not the HMAC keyed with the bare code, which an impostor host could
    // search offline from one proof.
    const std::string bare =
        run(std::string(VELLUMO_PYTHON) + " -c '" +
            "import hmac, hashlib, sys\n"
            "def part(b): return len(b).to_bytes(8, \"big\") + b\n"
            "print(hmac.new(b\"ABCD2345\", part(b\"vellumo-pair-client-v1\") + "
            "part(sys.argv[1].encode()) + part(sys.argv[2].encode()), hashlib.sha256).hexdigest())' " +
            kFingerprint + " " + kNonce);
    // Without this check, an error message or empty output from Python would also satisfy the
    // inequality below.
    EXPECT_EQ(bare.size(), 64u);
    EXPECT_NE(bare, client_proof(key, kFingerprint, kNonce));

    EXPECT_TRUE(proofs_equal(std::string(64, 'a'), std::string(64, 'a')));
    EXPECT_FALSE(proofs_equal(std::string(64, 'a'), std::string(63, 'a')));
    // The difference is in the last character, so a comparison that stopped early would miss it.
    EXPECT_FALSE(proofs_equal(std::string(64, 'a'), std::string(63, 'a') + "b"));
}

TEST(Pairing, WindowAttemptsAndAge) {
    using namespace std::chrono;
    // The time is passed into each check, so the window's age can be set to the nanosecond without
    // waiting.
    const auto t0 = steady_clock::time_point{} + hours(1);
    PairingWindow w = new_pairing_window(t0);
    const std::string right = client_proof(w.code, kFingerprint, kNonce);
    const std::string wrong = client_proof("2222-2222", kFingerprint, kNonce);

    EXPECT_EQ(check_client_proof(w, kFingerprint, kNonce, wrong, t0).refusal, PairingRefusal(refusal::Incorrect{2}));
    // An age of exactly 300 seconds is still accepted; one nanosecond more, tried below, is
    // expired.
    ProofCheck ok = check_client_proof(w, kFingerprint, kNonce, right, t0 + seconds(300));
    EXPECT_FALSE(ok.refusal);
    ASSERT_TRUE(ok.key);
    EXPECT_EQ(server_proof(*ok.key, kFingerprint, kNonce), server_proof(w.code, kFingerprint, kNonce));
    // Three attempts minus the one wrong proof: a right proof costs nothing.
    EXPECT_EQ(w.attempts_left, 2u);
    EXPECT_EQ(check_client_proof(w, kFingerprint, kNonce, right, t0 + seconds(300) + nanoseconds(1)).refusal,
              PairingRefusal(refusal::Expired{}));
    // The expired try cost no attempt either, so this one goes from 2 to 1. A proof of the wrong
    // length counts like any other wrong one.
    EXPECT_EQ(check_client_proof(w, kFingerprint, kNonce, "short", t0).refusal, PairingRefusal(refusal::Incorrect{1}));
    EXPECT_EQ(check_client_proof(w, kFingerprint, kNonce, wrong, t0).refusal, PairingRefusal(refusal::Incorrect{0}));
    // With no attempts left even the right proof is refused, and as expired, not as incorrect.
    EXPECT_EQ(check_client_proof(w, kFingerprint, kNonce, right, t0).refusal, PairingRefusal(refusal::Expired{}));
    EXPECT_FALSE(window_open(w, t0));

    EXPECT_EQ(pairing_refusal_said(refusal::Incorrect{2}), said_with_u32(said("share.pair.incorrect"), "count", 2));
    EXPECT_EQ(pairing_refusal_said(refusal::NotPairing{}).key, "share.pair.notPairing");
    EXPECT_EQ(pairing_refusal_said(refusal::Expired{}).key, "share.pair.expired");
}

}  // namespace
}  // namespace vellumo::share
