/*
 * Defines how document rows, history entries, mark items and the markup state are laid out in
 * JSON. Each type has one RecordForm, built on first use, and its codec passes that form to both
 * read_record and write_record, so a change to a form alters both directions at once. The order of
 * the fields is part of the format, since an array is read by position.
 */
#include "protocol/rows.hpp"

namespace vellumo::share {

namespace {

// The two differ in array form. An object may leave out either kind of key, but in an array an
// Optional one must be given, as null if absent, while a Defaulted one may be left off the end.
constexpr Presence kOpt = Presence::Optional;
constexpr Presence kDef = Presence::Defaulted;

const RecordForm<DocumentRow>& row_form() {
    static const RecordForm<DocumentRow> f{
        "struct DocumentRow",
        {field<&DocumentRow::id>("id"), field<&DocumentRow::name>("name"), field<&DocumentRow::folder>("folder"),
         field<&DocumentRow::size>("size"), field<&DocumentRow::modified>("modified", kOpt),
         field<&DocumentRow::version>("version"), field<&DocumentRow::updated_by>("updated_by", kOpt),
         field<&DocumentRow::checked_out_by>("checked_out_by", kOpt)}};
    return f;
}

// Only "version" is required: [5] reads as version 5 with size 0, an empty kind, both flags false
// and the rest absent.
const RecordForm<HistoryEntry>& entry_form() {
    static const RecordForm<HistoryEntry> f{
        "struct HistoryEntry",
        {field<&HistoryEntry::version>("version"), field<&HistoryEntry::saved_by>("saved_by", kDef),
         field<&HistoryEntry::saved_at>("saved_at", kDef), field<&HistoryEntry::size>("size", kDef),
         field<&HistoryEntry::kind>("kind", kDef), field<&HistoryEntry::restored_from>("restored_from", kDef),
         field<&HistoryEntry::current>("current", kDef), field<&HistoryEntry::available>("available", kDef)}};
    return f;
}

const RecordForm<MarkItem>& item_form() {
    static const RecordForm<MarkItem> f{"struct MarkItem",
                                        {field<&MarkItem::id>("id"), field<&MarkItem::version>("version"),
                                         field<&MarkItem::value>("value"),
                                         field<&MarkItem::updated_by>("updated_by", kOpt)}};
    return f;
}

// The two Defaulted keys must stay last so that an array can stop before them:
// [4,true,false,[],[],[]] reads as rev 4, seeded, not full, with no check-out.
const RecordForm<MarkupState>& state_form() {
    static const RecordForm<MarkupState> f{
        "struct MarkupState",
        {field<&MarkupState::rev>("rev"), field<&MarkupState::seeded>("seeded"), field<&MarkupState::full>("full"),
         field<&MarkupState::items>("items"), field<&MarkupState::deleted>("deleted"),
         field<&MarkupState::holds>("holds"),
         field<&MarkupState::checked_out_by>("checked_out_by", Presence::Defaulted),
         field<&MarkupState::checked_out_session>("checked_out_session", Presence::Defaulted)}};
    return f;
}

}  // namespace

DocumentRow Codec<DocumentRow>::read(Cursor& c) { return read_record(c, row_form()); }
void Codec<DocumentRow>::write(Writer& w, const DocumentRow& r) { write_record(w, row_form(), r); }
HistoryEntry Codec<HistoryEntry>::read(Cursor& c) { return read_record(c, entry_form()); }
void Codec<HistoryEntry>::write(Writer& w, const HistoryEntry& e) { write_record(w, entry_form(), e); }
MarkItem Codec<MarkItem>::read(Cursor& c) { return read_record(c, item_form()); }
void Codec<MarkItem>::write(Writer& w, const MarkItem& m) { write_record(w, item_form(), m); }
MarkupState Codec<MarkupState>::read(Cursor& c) { return read_record(c, state_form()); }
void Codec<MarkupState>::write(Writer& w, const MarkupState& m) { write_record(w, state_form(), m); }

}  // namespace vellumo::share
