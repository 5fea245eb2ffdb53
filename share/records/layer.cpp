/*
 * Reads and writes the markup layer of a document as compact JSON. Both of its maps are read
 * through read_map and written in the order std::map keeps, so equal maps give their keys in the
 * same order whatever order they were filled in. Stored items pass through their own field table,
 * nested inside the layer's.
 */
#include "records/layer.hpp"

namespace vellumo::share {

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

// A JSON object whose member values are read by `value`; a name given twice keeps
// its later value.
template <typename T, typename Value>
std::map<std::string, T> read_map(Cursor& c, Value&& value) {
    // Checked before entering, so an array or null is refused as "a map" with nothing consumed.
    if (c.peek() != Token::Object) c.fail_type("a map");
    std::map<std::string, T> out;
    c.enter_object();
    std::string_view key;
    while (c.next_key(key)) {
        // The key is only a view, so it is copied before value(c) moves the cursor on.
        std::string k(key);
        // A repeated name is still read in full, then replaces the earlier value: {"a":1,"a":2}
        // leaves a single entry, 2.
        out.insert_or_assign(std::move(k), value(c));
    }
    c.leave_object();
    return out;
}

// read_map fills a local map first, so a refusal partway through leaves l.items as it was.
void read_items(Cursor& c, Layer& l) {
    l.items = read_map<Stored>(c, [](Cursor& e) { return Codec<Stored>::read(e); });
}
void write_items(Writer& w, const Layer& l) {
    w.begin_object();
    for (const auto& [id, stored] : l.items) {
        w.key(id);
        Codec<Stored>::write(w, stored);
    }
    w.end_object();
}
void read_deleted(Cursor& c, Layer& l) {
    l.deleted = read_map<std::uint64_t>(c, [](Cursor& e) { return read_u64(e); });
}
void write_deleted(Writer& w, const Layer& l) {
    w.begin_object();
    for (const auto& [id, rev] : l.deleted) {
        w.key(id);
        w.u64(rev);
    }
    w.end_object();
}

// "updated_by" stands last, which lets the array form stop after three values. A required field
// placed after it would take that away.
const RecordForm<Stored>& stored_form() {
    static const RecordForm<Stored> f{
        "struct Stored",
        {field<&Stored::version>("version"), field<&Stored::rev>("rev"), field<&Stored::value>("value"),
         field<&Stored::updated_by>("updated_by", kDefaulted)}};
    return f;
}

const RecordForm<Layer>& layer_form() {
    static const RecordForm<Layer> f{"struct Layer",
                                     {field<&Layer::seeded>("seeded", kDefaulted),
                                      field<&Layer::rev>("rev", kDefaulted),
                                      {"items", kDefaulted, read_items, write_items},
                                      {"deleted", kDefaulted, read_deleted, write_deleted}}};
    return f;
}

}  // namespace

Stored Codec<Stored>::read(Cursor& c) {
    return read_record(c, stored_form());
}
void Codec<Stored>::write(Writer& w, const Stored& s) {
    write_record(w, stored_form(), s);
}
Layer Codec<Layer>::read(Cursor& c) {
    return read_record(c, layer_form());
}
void Codec<Layer>::write(Writer& w, const Layer& l) {
    write_record(w, layer_form(), l);
}

Layer deserialize_layer(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<Layer>::read(c); });
}

std::string serialize_layer(const Layer& layer) {
    std::string out;
    // With no indentation argument the text comes out compact, unlike the book and the index,
    // which pass 2.
    Writer w(out);
    Codec<Layer>::write(w, layer);
    return out;
}

}  // namespace vellumo::share
