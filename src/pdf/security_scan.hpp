// The security scan: finds active content (scripts, actions that start
// programs or send or load form data, embedded files, XFA forms, opening
// actions) and reports one finding per kind with the number of places found.
// It only reads.
//
// Embedded files are counted where the name tree lists them, where a file
// attachment annotation holds one, and where an associated-files array (AF,
// of any dictionary) reaches one.
//
// Walks: every action and every field or annotation reached through a
// reference is examined once (visited sets, which also end cycles); Next
// chains, name trees, field trees and annotation kids are followed at any
// depth with explicit stacks, each within a node budget.
//
// A scan that cannot read what it checks (the catalog, the page tree, a name
// tree past its budget) fails with "Could not check the document: {why}"; it
// never reports such a document as safe.
//
// Any thread.
#pragma once

#include "app/reply.hpp"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vellumo::pdf {

using app::Bytes;
class Document;

enum class ThreatKind {
    DocumentScript,
    Launch,
    FieldScript,
    SubmitForm,
    ImportData,
    EmbeddedFiles,
    XfaScripts,
    OtherScript,
    FormFormatting,
    Xfa,
    AutoOpen,
    OtherFile,
    ScriptAddress,
    RichMedia,
};

struct SecurityThreat {
    std::string code;
    std::string threat_type;
    std::string severity;
    std::string description;
    std::uint32_t count = 0;  // location is always null
};

struct SecurityReport {
    bool is_safe = true;
    std::string risk_level = "none";
    std::vector<SecurityThreat> threats;
    std::string summary = "No active content found";
};
app::Json to_json(const SecurityReport& r);

// What the program's own editable-annotation marker (Info Keywords beginning
// "Vellumo_Annotations:" and JSON records) allows: the embedded files named
// "vellumo_img_{id}" for the ids of its records.
struct Marker {
    std::set<std::string> own_files;
};
Marker read_marker(const Document& doc);
class Object;
// Whether an EmbeddedFiles entry is one of the program's own pictures: its
// key is a name the marker allows, its file specification's file name (F, and
// UF when present) is that same name, and its one stored file's content type
// (Subtype) is a picture type ("image/...").
bool is_own_picture(const Marker& marker, const std::string& key_bytes, const Object& spec);

// Whether an action opens another file (GoToR, GoToE) or an address that is a
// script (a URI whose scheme, read as browsers read it, is javascript: or
// vbscript:): active content the scan names and the sanitiser removes.
bool opens_other_file(const Object& action);
bool is_script_address(const Object& action);

// The command's body. Failure: "Failed to load PDF: {library text}".
SecurityReport scan_document_security(std::span<const std::uint8_t> document);
// The walk and the report. Fails (CommandError) only when the document could
// not be checked.
SecurityReport scan_active_content(const Document& doc, const Marker& marker);

}  // namespace vellumo::pdf
