// Form inspection: whether a document carries an XFA form, whether it is
// dynamic, how many fields its AcroForm lists at the top, and whether its XFA
// template computes values with scripts.
//
// Any thread.
#pragma once

#include "app/reply.hpp"

#include <cstdint>
#include <span>

namespace vellumo::pdf {

using app::Bytes;
class Document;
class Object;

struct FormsInfo {
    bool has_xfa = false;                    // the AcroForm has an XFA entry (a null value counts as absent)
    bool is_dynamic = false;                 // the catalog's NeedsRendering is true and has_xfa
    std::uint64_t acroform_field_count = 0;  // entries of the AcroForm's Fields array
    bool computes_values = false;            // the XFA template holds a calculation with a script
};
app::Json to_json(const FormsInfo& f);

// Failure: "Failed to load PDF: {library text}".
FormsInfo inspect_forms(std::span<const std::uint8_t> document);
// Never fails: what cannot be read keeps its start value.
FormsInfo detect_xfa_forms(const Document& doc);
// The XFA value: one stream, or an array of (name text, stream) pairs whose
// "template" packet is searched.
bool xfa_computes_values(const Object& xfa);
// A byte search: some "<calculate" encloses a "<script" before the next
// "</calculate>" (or the end when there is none). A stream past 16 MiB
// (stored or decoded) is not searched and is taken to compute values.
bool has_calculation_script(const Object& stream);
bool has_calculation_script(std::string_view content);

}  // namespace vellumo::pdf
