/*
 * Reads and writes change notices and their batches. A Notice is one flat object, so its reader
 * takes out "seq" itself and buffers the other keys; a second pass over that buffer picks the kind
 * and then the fields that what_form lists for it. The writer uses the same name table and forms,
 * which keeps the two directions in step.
 */
#include "protocol/notice.hpp"

#include <array>

namespace vellumo::share {

namespace {

// The order must match What::Kind: the reader casts a position in this table to a Kind and the
// writer casts back. "markup_changed" at 3 is Kind::MarkupChanged.
constexpr std::array<std::string_view, 6> kKinds = {"office_changed", "library_changed", "document_changed",
                                                    "markup_changed", "holds_changed",   "checkout_changed"};
constexpr std::array<std::string_view, 6> kNames = {"OfficeChanged", "LibraryChanged", "DocumentChanged",
                                                    "MarkupChanged", "HoldsChanged",   "CheckoutChanged"};

const RecordForm<What>& what_form(What::Kind kind) {
    static const std::array<RecordForm<What>, 6> forms = [] {
        std::array<RecordForm<What>, 6> out;
        // Positions 0 and 1 get only this text and no fields, so writing them adds nothing after
        // "kind".
        for (std::size_t i = 0; i < 6; ++i) out[i].expecting = "struct variant What::" + std::string(kNames[i]);
        out[2].fields = {field<&What::id>("id"), field<&What::version>("version"),
                         field<&What::by>("by", Presence::Optional)};
        out[3].fields = {field<&What::id>("id"), field<&What::rev>("rev")};
        out[4].fields = {field<&What::id>("id")};
        out[5].fields = {field<&What::id>("id"), field<&What::by>("by", Presence::Optional)};
        return out;
    }();
    return forms[static_cast<std::size_t>(kind)];
}

const RecordForm<News>& news_form() {
    static const RecordForm<News> f{"struct News",
                                    {field<&News::high>("high"), field<&News::start_over>("start_over"),
                                     field<&News::notices>("notices")}};
    return f;
}

}  // namespace

Notice Codec<Notice>::read(Cursor& c) {
    if (c.peek() != Token::Object) c.fail_type("struct Notice");
    Notice n;
    bool have_seq = false;
    Buffered rest;
    rest.kind = Buffered::Kind::Object;
    c.enter_object();
    std::string_view key;
    while (c.next_key(key)) {
        if (key == "seq") {
            if (have_seq) throw FormError::duplicate_field("seq");
            have_seq = true;
            n.seq = read_u64(c);
        } else {
            // The key is copied before capture() moves the cursor on. Repeats of keys other than
            // "seq" are not checked here; both go into the buffer in order.
            std::string k(key);
            rest.members.push_back({std::move(k), c.capture()});
        }
    }
    // Checked before the What is read, so an object lacking "seq" that also has a bad "kind" is
    // refused for "seq".
    if (!have_seq) throw FormError::missing_field("seq");
    c.leave_object();
    n.what = read_buffered(rest, [](Cursor& rc) {
        return read_internal<What>(rc, "What", "kind", kKinds, true, [](Cursor& fields, std::size_t index) {
            What w;
            w.kind = static_cast<What::Kind>(index);
            if (w.kind == What::Kind::OfficeChanged || w.kind == What::Kind::LibraryChanged) return w;
            return read_record(fields, what_form(w.kind), std::move(w));
        });
    });
    return n;
}

void Codec<Notice>::write(Writer& w, const Notice& n) {
    w.begin_object();
    w.key("seq");
    w.u64(n.seq);
    w.key("kind");
    w.string(kKinds[static_cast<std::size_t>(n.what.kind)]);
    // The fields go into the object already open, which keeps it flat:
    // {"seq":7,"kind":"holds_changed","id":"d3"}.
    write_fields(w, what_form(n.what.kind), n.what);
    w.end_object();
}

News Codec<News>::read(Cursor& c) { return read_record(c, news_form()); }
void Codec<News>::write(Writer& w, const News& n) { write_record(w, news_form(), n); }

}  // namespace vellumo::share
