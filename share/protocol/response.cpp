/*
 * Turns a Response into its tagged JSON object and back. The position of a variant alternative
 * ties everything together: it selects the tag when writing, and the tag's position selects the
 * content reader when reading. Document and version have record forms here, while the other
 * carried values go through their own codecs. serialize_response wraps the writer and sizes the
 * output string first.
 */
#include "protocol/response.hpp"

#include <array>

namespace vellumo::share {

namespace {

// The order must match the alternatives of Response, because response_tag indexes this table with
// index(), and the case numbers in read_content count the same way. "saved" at 5 is resp::Saved.
constexpr std::array<std::string_view, 11> kTags = {"whoami",   "office",    "news",    "documents",
                                                    "document", "saved",     "markup",  "mark_item",
                                                    "history",  "version",   "done"};

// The closing false goes with the rule that this record is accepted as an object only;
// version_form has it too.
const RecordForm<resp::Document>& document_form() {
    static const RecordForm<resp::Document> f{
        "struct variant Response::Document",
        {field<&resp::Document::document>("document"), field<&resp::Document::bytes>("bytes")},
        false};
    return f;
}

const RecordForm<resp::Version>& version_form() {
    static const RecordForm<resp::Version> f{
        "struct variant Response::Version",
        {field<&resp::Version::version>("version"), field<&resp::Version::bytes>("bytes")},
        false};
    return f;
}

// The tag is a position in kTags. Cases 4 and 9 return the record struct itself, which converts to
// the matching alternative.
Response read_content(Cursor& c, std::size_t tag) {
    switch (tag) {
    case 0: return resp::Whoami{Codec<Actor>::read(c)};
    case 1: return resp::Office{Codec<OfficeInfo>::read(c)};
    case 2: return resp::NewsBatch{Codec<News>::read(c)};
    case 3: return resp::Documents{Codec<std::vector<DocumentRow>>::read(c)};
    case 4: return read_record(c, document_form());
    case 5: return resp::Saved{Codec<DocumentRow>::read(c)};
    case 6: return resp::Markup{Codec<MarkupState>::read(c)};
    case 7: return resp::Item{Codec<MarkItem>::read(c)};
    case 8: return resp::History{Codec<std::vector<HistoryEntry>>::read(c)};
    case 9: return read_record(c, version_form());
    // With eleven tags this is position 10, "done", whose content carries no value.
    default: read_unit_content(c, "Response", "Done"); return resp::Done{};
    }
}

const AdjacentForm kForm{"Response", "response", "args", kTags};

}  // namespace

std::string_view response_tag(const Response& response) { return kTags[response.index()]; }

Response Codec<Response>::read(Cursor& c) {
    return read_adjacent<Response>(c, kForm, read_content, [](std::size_t tag) -> std::optional<Response> {
        // Supplies the answer when "args" is absent: only "done" can do without it, and the empty
        // optional for the other tags means that they cannot.
        if (tag == 10) return resp::Done{};
        return std::nullopt;
    });
}

void Codec<Response>::write(Writer& w, const Response& response) {
    w.begin_object();
    w.key("response");
    w.string(response_tag(response));
    std::visit(
        [&](const auto& v) {
            using R = std::decay_t<decltype(v)>;
            // Done ends here with no "args" key, giving {"response":"done"}.
            if constexpr (std::is_same_v<R, resp::Done>) {
                return;
            } else {
                w.key("args");
                // The last branch of this chain is meant for resp::Version, so a new alternative
                // needs its own branch before it.
                if constexpr (std::is_same_v<R, resp::Whoami>) Codec<Actor>::write(w, v.actor);
                else if constexpr (std::is_same_v<R, resp::Office>) Codec<OfficeInfo>::write(w, v.office);
                else if constexpr (std::is_same_v<R, resp::NewsBatch>) Codec<News>::write(w, v.news);
                else if constexpr (std::is_same_v<R, resp::Documents>) Codec<std::vector<DocumentRow>>::write(w, v.rows);
                else if constexpr (std::is_same_v<R, resp::Document>) write_record(w, document_form(), v);
                else if constexpr (std::is_same_v<R, resp::Saved>) Codec<DocumentRow>::write(w, v.row);
                else if constexpr (std::is_same_v<R, resp::Markup>) Codec<MarkupState>::write(w, v.state);
                else if constexpr (std::is_same_v<R, resp::Item>) Codec<MarkItem>::write(w, v.item);
                else if constexpr (std::is_same_v<R, resp::History>) Codec<std::vector<HistoryEntry>>::write(w, v.entries);
                else write_record(w, version_form(), v);
            }
        },
        response);
    w.end_object();
}

std::string serialize_response(const Response& response) {
    std::string out;
    // Room for a document's Base64 beforehand: no copy while it is written.
    const std::size_t document = std::visit(
        [](const auto& v) -> std::size_t {
            // Picks the alternatives that have a bytes member, Document and Version; the others
            // count as 0 and reserve nothing.
            if constexpr (requires { v.bytes.size(); })
                return v.bytes.size();
            else
                return 0;
        },
        response);
    // Base64 makes 4 characters of every 3 bytes, so 3,000,000 bytes need 4,000,000. The extra
    // 4096 is for the keys and the row around them; if those run longer, the string simply grows.
    if (document > 0) out.reserve(base64_encoded_size(document) + 4096);
    Writer w(out);
    Codec<Response>::write(w, response);
    return out;
}

}  // namespace vellumo::share
