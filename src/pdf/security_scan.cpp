#include "pdf/security_scan.hpp"

#include "pdf/embedded_files.hpp"

#include "app/json.hpp"
#include "pdf/document.hpp"
#include "pdf/script_recogniser.hpp"
#include "pdf/walk_budget.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <unordered_set>

namespace vellumo::pdf {

using app::CommandError;

namespace {

// The most fields and annotations one scan examines (each once).
constexpr std::size_t kFieldBudget = 1000000;

// The scan could not read what it checks: the document is reported as not
// checked, never as safe.
[[noreturn]] void not_checked(const std::string& why) {
    throw CommandError(vellumo::format("Could not check the document: {}", why));
}

struct KindText {
    const char* code;
    const char* threat_type;
    const char* severity;
    const char* description;
};

// In catalogue order, which is also the order of the report.
constexpr std::array<KindText, 14> kCatalogue = {{
    {"document_script", "Automatic Script", "high",
     "Runs by itself when the document or a page opens, closes, saves or prints"},
    {"launch", "Launch Action", "high", "Can start other programs on the computer"},
    {"field_script", "Form Field Script", "medium",
     "Runs when a field is filled in or something is clicked, and does more than standard formatting"},
    {"submit_form", "Form Submission", "medium", "Can send what is typed into the form to a server"},
    {"import_data", "Data Import", "medium", "Can load data into the form from elsewhere"},
    {"embedded_files", "Embedded Files", "medium", "Carries other files inside it, which could include programs"},
    {"xfa_scripts", "XFA Form", "medium", "An Adobe XFA form whose layout includes scripts"},
    {"other_script", "Script", "medium", "A script not attached to anything Vellumo recognises"},
    {"form_formatting", "Form Formatting", "low",
     "Standard date, number and total formatting on form fields, using Acrobat's built-in functions only"},
    {"xfa", "XFA Form", "low", "An Adobe XFA form, without scripts"},
    {"auto_open", "Opening Action", "low",
     "Does something other than run a script when opened, such as going to a page"},
    {"other_file", "Link to Another File", "medium", "Opens another file from a link or an action"},
    {"script_address", "Script Address", "high", "A link whose address runs a script (javascript:)"},
    {"rich_media", "Rich Media", "medium", "Plays embedded media or Flash content, which can run programs"},
}};

enum class Origin { Document, FieldValue, FieldEvent, Unattached };

using IdSet = std::unordered_set<ObjectId, ObjectIdHash>;

struct ScanContext {
    const Document& doc;
    const Marker& marker;
    IdSet visited_actions;
    IdSet visited_fields;
    std::map<ThreatKind, std::uint32_t> counts;
    std::size_t fields_left = kFieldBudget;

    void count(ThreatKind k) { ++counts[k]; }
    std::uint32_t total() const {
        std::uint32_t n = 0;
        for (const auto& [k, c] : counts) n += c;
        return n;
    }
};

// The most of one stream the scan decodes (a script, an XFA part): a stream
// that inflates past it is not decoded further and counts as holding what the
// scan looks for, so a hostile file neither fills the memory nor hides there.
constexpr std::size_t kScannedStreamBytes = 16u * 1024 * 1024;

// A stream's decoded data (its stored bytes when it cannot be decoded), or
// none when it decodes past kScannedStreamBytes.
std::optional<Bytes> scanned_data(const Object& stream) {
    try {
        if (auto data = stream.decoded_data(kScannedStreamBytes)) return data;
    } catch (const LimitError&) {
        return std::nullopt;
    }
    if (stream.stored_size() > kScannedStreamBytes) return std::nullopt;
    return stream.raw_data();
}

// A JS entry's text: a string's bytes, a stream's decoded data (its stored
// bytes when it cannot be decoded), as UTF-16BE after FE FF, else UTF-8. A
// stream too large to read counts as a script: its text is a stand-in.
std::string script_text(const Object& js) {
    if (js.is_string()) return script_text_of(js.string_bytes());
    if (js.is_stream()) {
        const auto data = scanned_data(js);
        if (!data) return "(a script too large to read)";
        return script_text_of(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    }
    return {};
}

void count_script(ScanContext& ctx, const std::string& script, Origin origin) {
    if (is_blank(script)) return;
    switch (origin) {
        case Origin::Document:
            ctx.count(ThreatKind::DocumentScript);
            break;
        case Origin::FieldValue:
            ctx.count(scan_javascript_tokens(script) ? ThreatKind::FormFormatting : ThreatKind::FieldScript);
            break;
        case Origin::FieldEvent:
            ctx.count(ThreatKind::FieldScript);
            break;
        case Origin::Unattached:
            ctx.count(ThreatKind::OtherScript);
            break;
    }
}

// One action and its Next chain, with an explicit stack.
void walk_action(ScanContext& ctx, const Object& start, Origin origin) {
    std::vector<Object> stack{start};
    while (!stack.empty()) {
        const Object action = std::move(stack.back());
        stack.pop_back();
        if (!action.is_dictionary()) continue;
        if (action.is_reference() && !ctx.visited_actions.insert(action.id()).second) continue;
        const Object s = action.get("S");
        if (s.is_name("Launch")) ctx.count(ThreatKind::Launch);
        if (s.is_name("SubmitForm")) ctx.count(ThreatKind::SubmitForm);
        if (s.is_name("ImportData")) ctx.count(ThreatKind::ImportData);
        if (opens_other_file(action)) ctx.count(ThreatKind::OtherFile);
        if (is_script_address(action)) ctx.count(ThreatKind::ScriptAddress);
        // A script runs whatever the action's type says it is.
        if (s.is_name("JavaScript") || action.has("JS")) count_script(ctx, script_text(action.get("JS")), origin);
        const Object next = action.get("Next");
        if (next.is_array()) {
            const auto items = next.items();
            for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back(*it);
        } else if (next.is_dictionary()) {
            stack.push_back(next);
        }
    }
}

void walk_additional_actions(ScanContext& ctx, const Object& aa, Origin fixed) {
    if (!aa.is_dictionary()) return;
    for (const auto& key : aa.keys()) walk_action(ctx, aa.get(key), fixed);
}

Origin field_trigger_origin(const std::string& key) {
    if (key == "C" || key == "F" || key == "K" || key == "V") return Origin::FieldValue;
    if (key == "PC" || key == "PI" || key == "PO" || key == "PV") return Origin::Document;
    return Origin::FieldEvent;
}

// A form field or an annotation, and its kids at any depth (each reached
// through a reference once, within the scan's field budget).
void walk_field(ScanContext& ctx, const Object& start) {
    std::vector<Object> stack{start};
    while (!stack.empty()) {
        Object field = std::move(stack.back());
        stack.pop_back();
        if (!field.is_dictionary()) continue;
        if (field.is_reference() && !ctx.visited_fields.insert(field.id()).second) continue;
        if (ctx.fields_left-- == 0) not_checked("it has too many form fields and annotations");
        walk_action(ctx, field.get("A"), Origin::FieldEvent);
        if (field.get("Subtype").is_name("RichMedia")) ctx.count(ThreatKind::RichMedia);
        const Object aa = field.get("AA");
        if (aa.is_dictionary())
            for (const auto& key : aa.keys()) walk_action(ctx, aa.get(key), field_trigger_origin(key));
        const auto kids = field.get("Kids").items();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

bool xfa_has_script(const Object& xfa) {
    std::vector<Object> candidates;
    if (xfa.is_array()) {
        for (const auto& item : xfa.items())
            if (item.is_stream()) candidates.push_back(item);
    } else if (xfa.is_stream()) {
        candidates.push_back(xfa);
    }
    for (const auto& stream : candidates) {
        const auto data = scanned_data(stream);
        if (!data) return true;
        const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        if (text.find("<script") != std::string_view::npos) return true;
    }
    return false;
}

NameTree read_tree_or_fail(const Object& root) {
    NameTree tree = read_name_tree(root);
    if (!tree.complete) not_checked("one of its name trees is too large");
    return tree;
}

// Every embedded file (the one walk of pdf/embedded_files.hpp) that is not one
// of the program's own pictures, each once however many holders name it; an
// EmbeddedFiles tree whose entries hold no stored file counts once.
void count_embedded_files(ScanContext& ctx, const Document& doc) {
    const EmbeddedFiles found = embedded_files(doc);
    if (!found.complete) not_checked("one of its name trees is too large");
    std::uint32_t n = 0;
    for (const auto& file : found.files)
        if (!is_own_picture(ctx.marker, file.name, file.spec)) ++n;
    if (found.tree && found.tree_files == 0) ++n;
    for (std::uint32_t i = 0; i < n; ++i) ctx.count(ThreatKind::EmbeddedFiles);
}

SecurityReport report_from_counts(const std::map<ThreatKind, std::uint32_t>& counts) {
    SecurityReport r;
    int high = 0, medium = 0, low = 0;
    for (const auto& [kind, n] : counts) {
        const KindText& t = kCatalogue[static_cast<std::size_t>(kind)];
        r.threats.push_back({t.code, t.threat_type, t.severity, t.description, n});
    }
    auto rank = [](const std::string& s) { return s == "high" ? 0 : s == "medium" ? 1 : 2; };
    std::stable_sort(r.threats.begin(), r.threats.end(), [&](const SecurityThreat& a, const SecurityThreat& b) {
        return rank(a.severity) < rank(b.severity);
    });
    for (const auto& t : r.threats) (t.severity == "high" ? high : t.severity == "medium" ? medium : low)++;
    r.risk_level = high ? "high" : medium ? "medium" : low ? "low" : "none";
    r.is_safe = high == 0 && medium == 0;
    if (r.threats.empty()) {
        r.summary = "No active content found";
    } else {
        std::vector<std::string> parts;
        if (high) parts.push_back(vellumo::format("{} high-risk", high));
        if (medium) parts.push_back(vellumo::format("{} medium-risk", medium));
        if (low) parts.push_back(vellumo::format("{} low-risk", low));
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? ", " : "") + parts[i];
        r.summary = "Found " + joined;
    }
    return r;
}

}  // namespace

app::Json to_json(const SecurityReport& r) {
    app::Json threats = app::Json::array();
    for (const auto& t : r.threats) {
        app::Json v;
        v["code"] = t.code;
        v["threat_type"] = t.threat_type;
        v["severity"] = t.severity;
        v["description"] = t.description;
        v["location"] = nullptr;
        v["count"] = t.count;
        threats.push_back(std::move(v));
    }
    app::Json v;
    v["is_safe"] = r.is_safe;
    v["risk_level"] = r.risk_level;
    v["threats"] = std::move(threats);
    v["summary"] = r.summary;
    return v;
}

bool is_own_picture(const Marker& marker, const std::string& key_bytes, const Object& spec) {
    const std::string key = Object::string(key_bytes).text();
    if (!marker.own_files.count(key) || !spec.is_dictionary()) return false;
    // Its file name, under F and under UF when given, is the key itself.
    if (spec.get("F").text() != key) return false;
    if (spec.has("UF") && spec.get("UF").text() != key) return false;
    // Its one stored file is a picture.
    const Object ef = spec.get("EF");
    if (!ef.is_dictionary() || ef.keys() != std::vector<std::string>{"F"}) return false;
    const Object file = ef.get("F");
    return file.is_stream() && file.get("Subtype").name_value().rfind("image/", 0) == 0;
}

Marker read_marker(const Document& doc) {
    Marker m;
    static constexpr std::string_view prefix = "Vellumo_Annotations:";
    // The records' own entry, or Keywords in files written before it.
    const Object info = doc.trailer().get("Info");
    std::string keywords = info.get("VellumoAnnotations").text();
    if (keywords.compare(0, prefix.size(), prefix) != 0) keywords = info.get("Keywords").text();
    if (keywords.compare(0, prefix.size(), prefix) != 0) return m;
    app::Json records;
    try {
        records = app::parse_json(std::string_view(keywords).substr(prefix.size()));
    } catch (const app::JsonError&) {
        return m;
    }
    if (!records.is_object()) return m;
    for (const auto& [page, list] : records.items()) {
        if (!list.is_array()) continue;
        for (const auto& record : list) {
            if (!record.is_object()) continue;
            auto id = record.find("id");
            if (id != record.end() && id->is_string() && !id->get_ref<const std::string&>().empty())
                m.own_files.insert("vellumo_img_" + id->get<std::string>());
        }
    }
    return m;
}

SecurityReport scan_document_security(std::span<const std::uint8_t> document) {
    std::optional<Document> doc;
    try {
        doc.emplace(Document::borrow(document));
    } catch (const Error& e) {
        throw CommandError(vellumo::format("Failed to load PDF: {}", e.what()));
    }
    // The walk's budget is checked on the document the scan reads (the file is parsed once).
    check_walk_budget(*doc, document.size());
    return scan_active_content(*doc, read_marker(*doc));
}

SecurityReport scan_active_content(const Document& doc, const Marker& marker) {
    ScanContext ctx{doc, marker, {}, {}, {}};
    Object catalog;
    try {
        catalog = doc.readable_catalog();
    } catch (const Error& e) {
        not_checked(e.what());
    }
    const Object open = catalog.get("OpenAction");
    if (open.is_dictionary()) {
        const auto before = ctx.total();
        walk_action(ctx, open, Origin::Document);
        if (ctx.total() == before && !open.get("S").is_name("GoTo")) ctx.count(ThreatKind::AutoOpen);
    }
    walk_additional_actions(ctx, catalog.get("AA"), Origin::Document);
    const Object names = catalog.get("Names");
    if (names.is_dictionary()) {
        if (names.has("JavaScript"))
            for (const auto& [key, value] : read_tree_or_fail(names.get("JavaScript")).entries)
                walk_action(ctx, value, Origin::Document);
    }
    const Object acroform = catalog.get("AcroForm");
    if (acroform.is_dictionary()) {
        if (acroform.has("XFA"))
            ctx.count(xfa_has_script(acroform.get("XFA")) ? ThreatKind::XfaScripts : ThreatKind::Xfa);
        for (const auto& field : acroform.get("Fields").items()) walk_field(ctx, field);
    }
    std::vector<Object> pages;
    try {
        pages = doc.pages();
    } catch (const Error& e) {
        not_checked(e.what());
    }
    for (const auto& page : pages) {
        if (!page.is_dictionary()) continue;
        walk_additional_actions(ctx, page.get("AA"), Origin::Document);
        for (const auto& annot : page.get("Annots").items()) walk_field(ctx, annot);
    }
    // Associated files (a PDF/A-3 invoice or a TeX-made file carries its
    // attachments in AF arrays, often with no name tree at all) are among them.
    count_embedded_files(ctx, doc);
    for (const auto& object : doc.objects()) {
        if (ctx.visited_actions.count(object.id()) || !object.is_dictionary()) continue;
        const Object s = object.get("S");
        if (object.has("JS") || s.is_name("Launch") || s.is_name("ImportData") || s.is_name("SubmitForm") ||
            s.is_name("JavaScript"))
            walk_action(ctx, object, Origin::Unattached);
    }
    return report_from_counts(ctx.counts);
}

bool opens_other_file(const Object& action) {
    if (!action.is_dictionary()) return false;
    const Object s = action.get("S");
    return s.is_name("GoToR") || s.is_name("GoToE");
}

bool is_script_address(const Object& action) {
    if (!action.is_dictionary() || !action.get("S").is_name("URI")) return false;
    // Browsers pass over control characters and spaces before the scheme and
    // tabs and line breaks inside it, and read it in any letter case.
    std::string scheme;
    for (const unsigned char c : action.get("URI").string_bytes()) {
        if (c == '\t' || c == '\n' || c == '\r' || (scheme.empty() && c <= ' ')) continue;
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(c));
        if (scheme.size() > 16) return false;
    }
    return scheme == "javascript" || scheme == "vbscript";
}

}  // namespace vellumo::pdf
