// The sanitiser: a copy of the document without its active content.
//
// Removed:
//  - the catalog's OpenAction (the catalog is the trailer's Root);
//  - the catalog's name dictionary, except its named destinations (Dests) and
//    the program's own annotation pictures ("vellumo_img_{id}" files that the
//    editable-annotation marker names), which are kept in a new name
//    dictionary;
//  - the keys JS, JavaScript, AA and XFA, wherever a dictionary holds them:
//    indirect or direct, inside arrays, in stream dictionaries, annotations;
//  - A entries whose action is dangerous (Launch, JavaScript, SubmitForm,
//    ImportData, GoToR and GoToE, which open another file, and a URI that is
//    a script address), and dangerous actions in an action's Next chain, each
//    with the rest of its own chain;
//  - every attached file but the program's own pictures, through the one
//    walk of what holds embedded files (pdf/embedded_files.hpp: the tree,
//    every AF array, file attachment annotations), and the stored file (EF)
//    of every other file specification;
//  - rich media annotations, from the pages;
//  - objects whose Type is JavaScript (references to them read as null);
// Links to web addresses, page jumps and named actions stay. The result is scanned again and
// what remains is reported.
//
// Any thread.
#pragma once

#include "app/reply.hpp"
#include "pdf/security_scan.hpp"

#include <optional>
#include <span>
#include <string>

namespace vellumo::pdf {

using app::Bytes;

struct Sanitised {
    Bytes data;
    // The security scan of `data`: what could not be removed. None when the
    // result could not be checked, and then `unchecked` says why.
    std::optional<SecurityReport> remaining;
    std::string unchecked;
};
// The command's answer: {"data": the bytes, "remaining": the scan report or
// null, "unchecked": null or why the result could not be checked}.
app::Reply to_reply(Sanitised s);

// Failures: "Failed to load PDF: {library text}", "Failed to save sanitized PDF: {library text}";
// a document whose pages cannot be read is refused rather than answered with
// a copy that has none: "The pages of this document cannot be read, so it
// cannot be sanitized: {why}", and "The sanitized copy lost pages ({n} of {m}
// kept), so it was not made" should the written copy hold fewer.
Sanitised strip_active_content(std::span<const std::uint8_t> document);

}  // namespace vellumo::pdf
