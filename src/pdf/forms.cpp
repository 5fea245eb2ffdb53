/*
 * Finds out what kind of form a PDF carries by reading its catalog. Raw bytes enter through
 * inspect_forms, which borrows them as a Document and hands it to detect_xfa_forms; that walks
 * from the catalog to the AcroForm and passes its XFA value on to the script search. The search
 * narrows from the XFA value to the template stream, then to its text. Nothing is kept between
 * calls.
 */
#include "pdf/forms.hpp"

#include "pdf/document.hpp"
#include "platform/format.hpp"

namespace vellumo::pdf {

using app::CommandError;

app::Json to_json(const FormsInfo& f) {
    app::Json v;
    v["has_xfa"] = f.has_xfa;
    v["is_dynamic"] = f.is_dynamic;
    v["acroform_field_count"] = f.acroform_field_count;
    v["computes_values"] = f.computes_values;
    return v;
}

// The Document borrows the bytes, so `document` must stay alive until detection returns.
FormsInfo inspect_forms(std::span<const std::uint8_t> document) {
    try {
        return detect_xfa_forms(Document::borrow(document));
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
}

FormsInfo detect_xfa_forms(const Document& doc) {
    FormsInfo info;
    const Object catalog = doc.catalog();
    if (!catalog.is_dictionary()) return info;
    const bool needs_rendering = catalog.get("NeedsRendering").boolean_value().value_or(false);
    const Object acroform = catalog.get("AcroForm");
    if (!acroform.is_dictionary()) return info;
    info.has_xfa = acroform.has("XFA");
    info.acroform_field_count = acroform.get("Fields").size();
    if (info.has_xfa) info.computes_values = xfa_computes_values(acroform.get("XFA"));
    info.is_dynamic = needs_rendering && info.has_xfa;
    return info;
}

bool xfa_computes_values(const Object& xfa) {
    if (xfa.is_stream()) return has_calculation_script(xfa);
    if (!xfa.is_array()) return false;
    const auto items = xfa.items();
    // Pairs are read at i and i + 1, so a last name without a partner is skipped; writing the
    // bound as i + 1 < size also keeps an empty array from wrapping below zero.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2)
        if (items[i].is_string() && items[i].string_bytes() == "template" && items[i + 1].is_stream() &&
            has_calculation_script(items[i + 1]))
            return true;
    return false;
}

bool has_calculation_script(const Object& stream) {
    // A template too large to read is taken to compute values (the careful
    // answer), without being decoded whole.
    constexpr std::size_t kTemplateBytes = 16u * 1024 * 1024;
    Bytes content;
    if (stream.has_filter()) {
        std::optional<Bytes> decoded;
        try {
            decoded = stream.decoded_data(kTemplateBytes);
        } catch (const LimitError&) {
            return true;
        }
        // A stream that yields no decoded data counts as having no script, unlike one over the
        // limit.
        if (!decoded) return false;
        content = std::move(*decoded);
    } else {
        // Checked before raw_data, so an oversized stream is never fetched.
        if (stream.stored_size() > kTemplateBytes) return true;
        content = stream.raw_data();
    }
    return has_calculation_script(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

// Steps 10 past "<calculate" and 12 past "</calculate>". In "<calculate><a/></calculate><script>"
// the region is "><a/>" and the search resumes at 27, where no further "<calculate" follows:
// false.
bool has_calculation_script(std::string_view content) {
    std::size_t pos = 0;
    for (;;) {
        const auto open = content.find("<calculate", pos);
        if (open == std::string_view::npos) return false;
        const auto from = open + 10;
        const auto close = content.find("</calculate>", from);
        const auto region =
            content.substr(from, close == std::string_view::npos ? std::string_view::npos : close - from);
        if (region.find("<script") != std::string_view::npos) return true;
        if (close == std::string_view::npos) return false;
        pos = close + 12;
    }
}

}  // namespace vellumo::pdf
