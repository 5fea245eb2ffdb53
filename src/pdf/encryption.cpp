/*
 * Finds out whether a document is encrypted, removes encryption and adds it. Decryption and the
 * empty-password test try the qpdf program first, and turn to the built-in PDF library when qpdf
 * fails for a reason other than the password. The exact message "Incorrect password" carries that
 * distinction, so the comparisons here depend on its wording. Encryption uses the library alone.
 */
#include "pdf/encryption.hpp"

#include "pdf/document.hpp"
#include "platform/base64.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"
#include "tools/qpdf.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <iostream>
#include <optional>

namespace vellumo::pdf {

using app::CommandError;

app::Json to_json(const EncryptionStatus& s) {
    app::Json v;
    v["encrypted"] = s.encrypted;
    v["needs_password"] = s.needs_password;
    return v;
}

bool opens_with_empty_password(std::span<const std::uint8_t> document) {
    return opens_with_empty_password(document, tools::find_tool_program(tools::kQpdf));
}

bool opens_with_empty_password(std::span<const std::uint8_t> document, const std::string& qpdf) {
    try {
        // The decrypted bytes are thrown away, as only the success of the call matters. A refused
        // password is final; any other failure leads to the library's attempt below.
        tools::qpdf_decrypt(qpdf, document, "");
        return true;
    } catch (const CommandError& e) {
        if (std::string_view(e.what()) == "Incorrect password") return false;
    } catch (const std::exception&) {
    }
    try {
        decrypt_with_password(document, "");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

EncryptionStatus probe_encryption(std::span<const std::uint8_t> document) {
    // The lambda picks the overload, since the bare name of an overloaded function does not
    // convert to std::function.
    return probe_encryption(document, [](std::span<const std::uint8_t> d) { return opens_with_empty_password(d); });
}

EncryptionStatus probe_encryption(std::span<const std::uint8_t> document,
                                  const std::function<bool(std::span<const std::uint8_t>)>& opens_without_password) {
    bool encrypted = false;
    try {
        // Opening without a password can succeed on an encrypted document, for instance one with
        // only an owner password, so success alone does not mean that it is not encrypted.
        encrypted = Document::borrow(document).was_encrypted();
    } catch (const PasswordError&) {
        encrypted = true;
    } catch (const UnsupportedError&) {
        // Encrypted in a way this copy cannot read: no password opens it, so
        // none is asked for; decrypting it says why it cannot be read.
        return {true, false};
    } catch (const std::exception&) {
        // A file that cannot be read for another reason is reported as not encrypted.
        return {};
    }
    if (!encrypted) return {};
    return {true, !opens_without_password(document)};
}

Bytes decrypt_with_password(std::span<const std::uint8_t> document, const std::string& password) {
    // Only a wrong password comes back as an empty optional, so that another can be tried; the
    // other library errors end the decryption with a message of their own.
    auto load = [&](const std::string& pw) -> std::optional<Document> {
        try {
            return Document::borrow(document, pw);
        } catch (const PasswordError&) {
            return std::nullopt;
        } catch (const UnsupportedError& e) {
            throw CommandError(vellumo::format("This document uses an encryption this copy cannot read: {}", e.what()));
        } catch (const Error& e) {
            throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
        }
    };
    // The empty password goes first, so a document that opens without one is decrypted even when
    // the given password is wrong.
    std::optional<Document> doc = load("");
    if (!doc && !password.empty()) doc = load(password);
    if (!doc) throw CommandError("Incorrect password");
    try {
        return doc->save();
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to save decrypted document: {}", e.what()));
    }
}

Bytes decrypt_document(std::span<const std::uint8_t> document, const std::string& password) {
    return decrypt_document(document, password, tools::find_tool_program(tools::kQpdf));
}

Bytes decrypt_document(std::span<const std::uint8_t> document, const std::string& password, const std::string& qpdf,
                       const std::string& name) {
    // A password with a line break in it goes straight to the library.
    if (password.find_first_of("\r\n") == std::string::npos) {
        try {
            return tools::qpdf_decrypt(qpdf, document, password, name);
        } catch (const CommandError& e) {
            // After a wrong password the library is not tried; the caller gets the same text that
            // decrypt_with_password gives.
            if (std::string_view(e.what()) == "Incorrect password") throw;
            std::cerr << "qpdf could not decrypt this document (" << e.what()
                      << "); trying the built-in PDF library instead\n";
        }
    }
    return decrypt_with_password(document, password);
}

Bytes encrypt_document(std::span<const std::uint8_t> document, const std::string& user_password,
                       const std::string& owner_password, bool allow_printing, bool allow_copying,
                       bool allow_modification) {
    Encryption e;
    e.user_password = user_password;
    e.owner_password = owner_password;
    if (e.owner_password.empty()) {
        const bool restricted = !allow_printing || !allow_copying || !allow_modification;
        // The owner password lifts the restrictions, so making it equal to the user password would
        // defeat them. The 24 random bytes become 32 base64 characters, which are not handed back
        // to the caller. With nothing restricted, the user password serves as both.
        e.owner_password = restricted ? platform::base64_encode(platform::random_bytes(24)) : user_password;
    }
    e.allow_printing = allow_printing;
    e.allow_copying = allow_copying;
    e.allow_modification = allow_modification;
    std::optional<Document> doc;
    try {
        // No password is given, so a document that already needs one to open fails here.
        doc.emplace(Document::borrow(document));
    } catch (const PasswordError& x) {
        throw CommandError(vellumo::format("Encryption failed: {}", x.what()));
    } catch (const UnsupportedError& x) {
        throw CommandError(vellumo::format("Encryption failed: {}", x.what()));
    } catch (const Error& x) {
        // Input the library cannot read gets an error of its own kind, apart from the encryption
        // failures above.
        throw app::unreadable_document(vellumo::format("Encryption failed: {}", x.what()));
    }
    Bytes out;
    try {
        out = doc->save_encrypted(e);
    } catch (const Error& x) {
        throw CommandError(vellumo::format("Encryption failed: {}", x.what()));
    }
    // Empty output counts as a failure, so the caller does not take it for a finished document.
    if (out.empty()) throw CommandError("Encryption failed: the writer produced no output");
    return out;
}

}  // namespace vellumo::pdf
