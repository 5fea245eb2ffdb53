/*
 * Checks the encryption probe, decryption and encryption against the qpdf program as an outside
 * judge. Documents come from the fixtures, are locked either by qpdf or by encrypt_document, and
 * are then read back by qpdf. The page widths (101, 102, ...) show that the pages survive a round
 * trip in their order. The fixtures start qpdf by name, so it must be installed even where the
 * function under test is given a path that does not exist to make it do without.
 */
#include "pdf/encryption.hpp"

#include "pdf/document.hpp"
#include "pdf/errors.hpp"
#include "pdf/fixtures.hpp"

#include <gtest/gtest.h>

using namespace vellumo::pdf;
using fixtures::error_of;

namespace {

// The name appears only in failure messages; the arguments go to qpdf unchanged, after the two
// passwords.
struct Method {
    const char* name;
    std::vector<std::string> args;
};

// The key length comes first, as qpdf's --encrypt expects. Only 128 bits leaves a choice of
// cipher, so only there does --use-aes tell RC4 from AES.
const Method kMethods[] = {
    {"RC4-40", {"40"}},
    {"RC4-128", {"128", "--use-aes=n"}},
    {"AES-128", {"128", "--use-aes=y"}},
    {"AES-256", {"256"}},
};

}  // namespace

TEST(EncryptionStatus, AgreesWithQpdfForEveryMethod) {
    const Bytes plain = fixtures::pages_pdf(2);
    EXPECT_EQ(fixtures::requires_password(plain), 2);
    // Compared as text, so the key names and their order are pinned along with the values.
    EXPECT_EQ(to_json(probe_encryption(plain)).dump(), R"({"encrypted":false,"needs_password":false})");
    for (const auto& m : kMethods) {
        // The owner password is set in both cases: an empty user password still gives an encrypted
        // document, but one that opens without asking.
        for (const auto& [user, needs] : {std::pair{"user", true}, std::pair{"", false}}) {
            const Bytes doc = fixtures::qpdf_encrypt(plain, user, "owner", m.args);
            // qpdf --requires-password: 0 needs one, 3 encrypted without one.
            EXPECT_EQ(fixtures::requires_password(doc), needs ? 0 : 3) << m.name;
            const EncryptionStatus s = probe_encryption(doc);
            EXPECT_TRUE(s.encrypted) << m.name;
            EXPECT_EQ(s.needs_password, needs) << m.name << " user '" << user << "'";
        }
    }
}

TEST(EncryptionStatus, PlainAndBrokenDocumentsStartNoProgram) {
    int asked = 0;
    // Takes the place of the check that would start a program. Only the count matters: while it
    // stays 0, the returned value is never used.
    const auto counting = [&](std::span<const std::uint8_t>) {
        ++asked;
        return true;
    };
    EXPECT_FALSE(probe_encryption(fixtures::as_bytes("not a PDF"), counting).encrypted);
    EXPECT_FALSE(probe_encryption(fixtures::pages_pdf(1), counting).encrypted);
    // No bytes at all must be answered like junk, as not encrypted, and not with an exception.
    EXPECT_FALSE(probe_encryption({}, counting).encrypted);
    EXPECT_EQ(asked, 0);
}

TEST(EncryptionStatus, WithoutQpdfTheLibraryDecides) {
    const Bytes plain = fixtures::pages_pdf(1);
    // The two documents differ only in the user password, so the answers true and false must come
    // from trying the empty one. The owner password, set in both, must not sway them.
    EXPECT_TRUE(opens_with_empty_password(fixtures::qpdf_encrypt(plain, "", "owner", {"256"}), "/nonexistent/qpdf"));
    EXPECT_FALSE(opens_with_empty_password(fixtures::qpdf_encrypt(plain, "u", "owner", {"256"}), "/nonexistent/qpdf"));
}

TEST(Decrypt, ThroughQpdfAndThroughTheLibrary) {
    const Bytes plain = fixtures::pages_pdf(3);
    for (const auto& m : kMethods) {
        const Bytes doc = fixtures::qpdf_encrypt(plain, "user", "owner", m.args);
        // Both ways must give the same pages and the same error text, so that a caller cannot tell
        // which one ran.
        for (const std::string qpdf : {"qpdf", "/nonexistent/qpdf"}) {
            for (const char* pw : {"user", "owner"}) {
                const Bytes out = decrypt_document(doc, pw, qpdf);
                // 2 means that no encryption is left; a document merely re-encrypted with an empty
                // user password would give 3.
                EXPECT_EQ(fixtures::requires_password(out), 2) << m.name << " " << qpdf << " " << pw;
                EXPECT_TRUE(fixtures::qpdf_checks(out));
                EXPECT_EQ(fixtures::page_widths(out), (std::vector<int>{101, 102, 103}));
            }
            EXPECT_EQ(error_of([&] { decrypt_document(doc, "wrong", qpdf); }), "Incorrect password") << m.name << qpdf;
            // An empty password is a wrong one here, with the same text, and not a sign that none
            // was given.
            EXPECT_EQ(error_of([&] { decrypt_document(doc, "", qpdf); }), "Incorrect password");
        }
    }
}

TEST(Decrypt, LibraryRules) {
    const Bytes plain = fixtures::pages_pdf(1);
    // An empty user password opens it: whatever password is given, it comes back plain.
    const Bytes open = fixtures::qpdf_encrypt(plain, "", "owner", {"128", "--use-aes=y"});
    EXPECT_EQ(fixtures::requires_password(decrypt_with_password(open, "anything")), 2);
    // A document that never was encrypted comes back re-saved.
    EXPECT_EQ(fixtures::page_widths(decrypt_with_password(plain, "x")), std::vector<int>{101});
    EXPECT_TRUE(fixtures::starts_with(error_of([] { decrypt_with_password(fixtures::as_bytes("junk"), "x"); }),
                                      "Failed to load PDF: "));
    // A line break cannot travel on qpdf's standard input: the library takes it.
    const Bytes nl = fixtures::qpdf_encrypt(plain, "a\nb", "owner", {"256"});
    EXPECT_EQ(fixtures::requires_password(decrypt_document(nl, "a\nb")), 2);
    // The part before the line break must not open it: the password counts whole, all three
    // characters.
    EXPECT_EQ(error_of([&] { decrypt_document(nl, "a"); }), "Incorrect password");
}

TEST(Encrypt, Aes256WithThePermissionsAsked) {
    const Bytes plain = fixtures::pages_pdf(2);
    // The flags stand in the order of encrypt_document's parameters, each with the line that qpdf
    // prints for it. The third row sets copying apart from the other two, so a copy flag that
    // follows a neighbour is noticed.
    const struct {
        bool print, copy, modify;
        const char* print_line;
        const char* extract_line;
        const char* modify_line;
    } cases[] = {
        {true, true, true, "print high resolution: allowed", "extract for any purpose: allowed",
         "modify other: allowed"},
        {false, false, false, "print high resolution: not allowed", "extract for any purpose: not allowed",
         "modify other: not allowed"},
        {true, false, true, "print high resolution: allowed", "extract for any purpose: not allowed",
         "modify other: allowed"},
    };
    for (const auto& c : cases) {
        const Bytes doc = encrypt_document(plain, "user", "owner", c.print, c.copy, c.modify);
        EXPECT_TRUE(fixtures::qpdf_checks(doc, "user"));
        EXPECT_EQ(fixtures::requires_password(doc), 0);
        const std::string shown = fixtures::show_encryption(doc, "user");
        // Revision 6 with AESv3 is the AES-256 encryption of PDF 2.0.
        EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
        EXPECT_NE(shown.find("file encryption method: AESv3"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.print_line), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.extract_line), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.modify_line), std::string::npos) << shown;
        EXPECT_NE(fixtures::show_encryption(doc, "owner").find("Supplied password is owner password"),
                  std::string::npos);
        // The user password is enough to decrypt, even in the row where every permission is
        // withheld.
        EXPECT_EQ(fixtures::page_widths(decrypt_document(doc, "user")), (std::vector<int>{101, 102}));
    }
}

TEST(Encrypt, OwnerPasswordWhenNoneIsGiven) {
    const Bytes plain = fixtures::pages_pdf(1);
    // No restrictions: the user password is the owner password too.
    const Bytes free = encrypt_document(plain, "user", "", true, true, true);
    EXPECT_NE(fixtures::show_encryption(free, "user").find("Supplied password is owner password"), std::string::npos);
    // Restrictions: the user password must not lift them.
    const Bytes restricted = encrypt_document(plain, "user", "", false, true, true);
    // Only printing is withheld: a single false among the three flags already counts as a
    // restriction.
    const std::string shown = fixtures::show_encryption(restricted, "user");
    EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
    EXPECT_NE(shown.find("print high resolution: not allowed"), std::string::npos) << shown;
    // An empty user password with an owner password: opens without one, restricted.
    const Bytes open = encrypt_document(plain, "", "owner", false, false, false);
    // 3 means encrypted but opening without a password; the probe must tell the same two facts
    // apart.
    EXPECT_EQ(fixtures::requires_password(open), 3);
    EXPECT_TRUE(probe_encryption(open).encrypted);
    EXPECT_FALSE(probe_encryption(open).needs_password);
    // Passwords that would be options on a command line are just passwords.
    const Bytes dashed = encrypt_document(plain, "--decrypt", "@file", true, true, true);
    // On its command line qpdf takes a leading -- for an option and a leading @ for a file of
    // arguments. show_encryption puts the password behind --password=, where it is read as a plain
    // value.
    EXPECT_NE(fixtures::show_encryption(dashed, "--decrypt").find("Supplied password is user password"),
              std::string::npos);
}

TEST(Encrypt, FailureTexts) {
    EXPECT_TRUE(fixtures::starts_with(
        error_of([] { encrypt_document(fixtures::as_bytes("junk"), "u", "o", true, true, true); }),
        "Encryption failed: "));
    const Bytes locked = fixtures::qpdf_encrypt(fixtures::pages_pdf(1), "u", "o", {"256"});
    // The passwords given are the very ones that lock the document, yet the call must fail: they
    // are meant for the new encryption.
    EXPECT_TRUE(fixtures::starts_with(error_of([&] { encrypt_document(locked, "u", "o", true, true, true); }),
                                      "Encryption failed: "));
    // The window's words for a document that cannot be read come by their key;
    // a locked one is no unreadable one.
    auto key_of = [](const Bytes& doc) {
        // Sorts the outcome in three: the key of an error whose value is an object, "(text)" for
        // any other CommandError value, "(none)" when nothing is thrown.
        try {
            encrypt_document(doc, "u", "o", true, true, true);
        } catch (const vellumo::app::CommandError& e) {
            return e.value().is_object() ? e.value().value("key", "") : std::string("(text)");
        }
        // Spelled as std::string because the lambda's return type is deduced, and all its returns
        // must agree.
        return std::string("(none)");
    };
    EXPECT_EQ(key_of(fixtures::as_bytes("junk")), "batch.notReadable");
    EXPECT_EQ(key_of(locked), "(text)");
}
