// Encryption: detection, decryption with a password, and encryption with
// AES-256 in-process (no password ever on a command line).
//
// Failures are thrown as app::CommandError with the texts given below.
//
// Any thread (the command bodies run on the blocking pool; qpdf runs there too).
#pragma once

#include "tools/qpdf.hpp"

#include "app/reply.hpp"

#include <functional>
#include <span>
#include <string>

namespace vellumo::pdf {

using app::Bytes;

struct EncryptionStatus {
    bool encrypted = false;       // the document carries encryption
    bool needs_password = false;  // the empty user password does not open it
};
app::Json to_json(const EncryptionStatus& s);

// Whether an encrypted document opens without a password: runs qpdf with the
// empty password (true when it decrypts, false on "Incorrect password"); any
// other qpdf failure falls back on decrypt_with_password(bytes, ""). Never fails.
bool opens_with_empty_password(std::span<const std::uint8_t> document);
// The same with the qpdf program given.
bool opens_with_empty_password(std::span<const std::uint8_t> document, const std::string& qpdf);

// The body of is_pdf_encrypted. Bytes that do not load count as not encrypted;
// a plain document costs one load and starts no program; an encrypted one asks
// opens_with_empty_password. Never fails.
EncryptionStatus probe_encryption(std::span<const std::uint8_t> document);
EncryptionStatus probe_encryption(std::span<const std::uint8_t> document,
                                  const std::function<bool(std::span<const std::uint8_t>)>& opens_without_password);

// Decrypts with the library: a document that opens with the empty user password
// comes back plain whatever password is given; otherwise the password is tried
// as the user and the owner password. A document that was never encrypted comes
// back re-saved. Failures:
//   "Failed to load PDF: {library text}"
//   "Incorrect password"
//   "This document uses an encryption this copy cannot read: {library text}"
//   "Failed to save decrypted document: {library text}"
Bytes decrypt_with_password(std::span<const std::uint8_t> document, const std::string& password);

// The body of decrypt_pdf: qpdf first (the password on its standard input),
// then, when qpdf fails for a reason other than a wrong password (qpdf missing,
// a document it refuses), the library; one line on standard error says so.
// "Incorrect password" from qpdf is final. A password holding a line break goes
// straight to the library (qpdf reads one line).
Bytes decrypt_document(std::span<const std::uint8_t> document, const std::string& password);
// The same with the qpdf program given, qpdf's messages naming the document
// `name` (its file name, when the caller knows it).
Bytes decrypt_document(std::span<const std::uint8_t> document, const std::string& password, const std::string& qpdf,
                       const std::string& name = tools::kUnnamedDocument);

// The body of encrypt_pdf: AES-256 (revision 6) with the user password and
// these permissions. When the owner password is empty it is the user password,
// unless a permission is withheld: then it is a random secret, since an owner
// password equal to the user password would lift the restrictions for anyone
// who can open the document. Failures:
//   "Encryption failed: {library text}"   (the document does not load, or cannot be written)
Bytes encrypt_document(std::span<const std::uint8_t> document, const std::string& user_password,
                       const std::string& owner_password, bool allow_printing, bool allow_copying,
                       bool allow_modification);

}  // namespace vellumo::pdf
