/*
 * Reads and writes the library's index and the history lists of its documents, both as JSON
 * indented by two spaces. The index nests Entry records in a map keyed by document id, handled by
 * read_docs and write_docs; history rows go through the list codec as they are. Nothing here sorts
 * or checks the rows, so their order is the caller's to keep.
 */
#include "records/library.hpp"

namespace vellumo::share {

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

// Two required fields follow the two that may be left out, so only the object form can really omit
// those. An array of just path and version is refused because "size", at position 4 counted from
// 0, is absent.
const RecordForm<Entry>& entry_form() {
    static const RecordForm<Entry> f{
        "struct Entry",
        {field<&Entry::path>("path"), field<&Entry::version>("version"),
         field<&Entry::updated_by>("updated_by", kDefaulted), field<&Entry::updated_at>("updated_at", kDefaulted),
         field<&Entry::size>("size"), field<&Entry::mtime_ms>("mtime_ms")}};
    return f;
}

void read_docs(Cursor& c, Index& index) {
    if (c.peek() != Token::Object) c.fail_type("a map");
    // Fills the index in place, so it starts from empty; a refusal midway leaves it partly filled,
    // and the exception then abandons the read.
    index.docs.clear();
    c.enter_object();
    std::string_view key;
    while (c.next_key(key)) {
        // Copied because the view must not be relied on once the entry is being read.
        std::string id(key);
        index.docs.insert_or_assign(std::move(id), Codec<Entry>::read(c));
    }
    c.leave_object();
}

void write_docs(Writer& w, const Index& index) {
    w.begin_object();
    for (const auto& [id, entry] : index.docs) {
        w.key(id);
        Codec<Entry>::write(w, entry);
    }
    w.end_object();
}

const RecordForm<Index>& index_form() {
    static const RecordForm<Index> f{
        "struct Index", {field<&Index::next>("next", kDefaulted), {"docs", kDefaulted, read_docs, write_docs}}};
    return f;
}

}  // namespace

Entry Codec<Entry>::read(Cursor& c) {
    return read_record(c, entry_form());
}
void Codec<Entry>::write(Writer& w, const Entry& e) {
    write_record(w, entry_form(), e);
}
Index Codec<Index>::read(Cursor& c) {
    return read_record(c, index_form());
}
void Codec<Index>::write(Writer& w, const Index& i) {
    write_record(w, index_form(), i);
}

Index deserialize_index(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<Index>::read(c); });
}

std::string serialize_index(const Index& index) {
    std::string out;
    Writer w(out, 2);
    Codec<Index>::write(w, index);
    return out;
}

std::vector<HistoryEntry> deserialize_history(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<std::vector<HistoryEntry>>::read(c); });
}

std::string serialize_history(const std::vector<HistoryEntry>& rows) {
    std::string out;
    Writer w(out, 2);
    Codec<std::vector<HistoryEntry>>::write(w, rows);
    return out;
}

}  // namespace vellumo::share
