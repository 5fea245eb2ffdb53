/*
 * Measures how far shown text moves the text position, from the widths of its font. FontWidths
 * looks a font up by its resource name and keeps what FontMetrics read from its dictionary.
 * FontMetrics then splits shown bytes into codes and gives each an advance per unit of font size,
 * from a 256-entry array for simple fonts or by way of a CID and a RangeTable for composite ones.
 * shown_as_number adds these advances to the spacings and turns the sum into a TJ number. The
 * tables are filled and sorted while the font is read, before a lookup can reach them. A width
 * that is not known travels as NaN, a font that is not known as a null pointer.
 */
#include "marks/text_advance.hpp"

#include "marks/page_edits.hpp"
#include "marks/standard_widths.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace vellumo::marks {

namespace {

// Ranges of codes or CIDs [first, last] with one value each, sorted by first.
class RangeTable {
public:
    // Takes ranges in any order, but finish() must run after the last add and before the first
    // find, whose binary search needs them sorted. A reversed range is dropped, so widest_ never
    // goes negative.
    void add(long first, long last, double value) {
        if (last < first) return;
        ranges_.emplace_back(first, last, value);
        widest_ = std::max(widest_, last - first);
    }
    void finish() {
        // The sort has to be stable: ranges with the same first code keep the order they were
        // added in, and find, walking backwards, then meets the latest of them first.
        std::stable_sort(ranges_.begin(), ranges_.end(),
                         [](const auto& x, const auto& y) { return std::get<0>(x) < std::get<0>(y); });
    }
    std::optional<double> find(long key) const {
        // Lands just past the last range that starts at or before the key; those that can hold the
        // key all lie before it.
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), key,
                                   [](long k, const auto& r) { return k < std::get<0>(r); });
        // The later of overlapping entries wins, as readers take the last.
        // Only so many are looked at, so a table of wide overlapping ranges
        // costs no more per glyph than a few steps.
        for (int looked = 0; it != ranges_.begin() && looked < 64; ++looked) {
            --it;
            if (std::get<0>(*it) <= key && key <= std::get<1>(*it)) return std::get<2>(*it);
            // Starts only get smaller from here, and no range is longer than widest_, so once this
            // start cannot reach the key no earlier one can. With widest_ 10 and key 50, a range
            // starting at 39 reaches 49 at most and ends the search.
            if (std::get<0>(*it) + widest_ < key) break;
        }
        return std::nullopt;
    }

private:
    std::vector<std::tuple<long, long, double>> ranges_;
    long widest_ = 0;
};

// Reads the bytes as one big-endian number: 01 20 gives 288. The length is lost, so code_length
// has to settle where a code ends before this is called.
long code_value(const std::string& bytes) {
    long v = 0;
    for (unsigned char b : bytes) v = (v << 8) | b;
    return v;
}

// Fractions are cut towards zero, and the limit is tested before the cast because casting a double
// that does not fit a long is undefined. 1e9 fits even where long has 32 bits.
std::optional<long> integer_of(const Object& o) {
    auto v = o.number_value();
    if (!v || !std::isfinite(*v) || std::abs(*v) > 1e9) return std::nullopt;
    return static_cast<long>(*v);
}

bool is_courier(const std::string& base) {
    // A subset prefix ("ABCDEF+") is not expected on a font that is not embedded.
    return base == "Courier" || base == "Courier-Bold" || base == "Courier-Oblique" || base == "Courier-BoldOblique";
}

// The standard face a font names, its subset prefix left out, with the
// names office programs give the faces of the same metrics.
const StandardFace* standard_face(std::string base) {
    // "ABCDEF+Arial" becomes "Arial" here and "Helvetica" in the loop below. The size test comes
    // first, so that base[6] exists and something is left after the plus sign.
    if (base.size() > 7 && base[6] == '+') base = base.substr(7);
    static const std::pair<const char*, const char*> aliases[] = {
        {"Arial", "Helvetica"},
        {"ArialMT", "Helvetica"},
        {"Arial,Bold", "Helvetica-Bold"},
        {"Arial-Bold", "Helvetica-Bold"},
        {"Arial-BoldMT", "Helvetica-Bold"},
        {"Arial,Italic", "Helvetica-Oblique"},
        {"Arial-Italic", "Helvetica-Oblique"},
        {"Arial-ItalicMT", "Helvetica-Oblique"},
        {"Arial,BoldItalic", "Helvetica-BoldOblique"},
        {"Arial-BoldItalic", "Helvetica-BoldOblique"},
        {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
        {"Helvetica,Bold", "Helvetica-Bold"},
        {"Helvetica,Italic", "Helvetica-Oblique"},
        {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
        {"TimesNewRoman", "Times-Roman"},
        {"TimesNewRomanPSMT", "Times-Roman"},
        {"TimesNewRoman,Bold", "Times-Bold"},
        {"TimesNewRomanPS-BoldMT", "Times-Bold"},
        {"TimesNewRoman,Italic", "Times-Italic"},
        {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
        {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
        {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
        {"CourierNew", "Courier"},
        {"CourierNewPSMT", "Courier"},
        {"CourierNew,Bold", "Courier-Bold"},
        {"CourierNewPS-BoldMT", "Courier-Bold"},
        {"CourierNew,Italic", "Courier-Oblique"},
        {"CourierNewPS-ItalicMT", "Courier-Oblique"},
        {"CourierNew,BoldItalic", "Courier-BoldOblique"},
        {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    };
    // The loop runs on after a match, which is harmless as long as no name on the right also
    // stands on the left; keep it so when adding aliases.
    for (const auto& [alias, standard] : aliases)
        if (base == alias) base = standard;
    for (std::size_t k = 0; k < kStandardFaceCount; ++k)
        if (base == kStandardFaces[k].name) return &kStandardFaces[k];
    return nullptr;
}

// The widths of a standard face by code, through the font's Encoding (a
// name, or BaseEncoding and Differences); codes without a glyph of the face
// are not known (NaN). False when the encoding is not one read here.
bool standard_widths(const StandardFace& face, const Object& encoding, std::array<double, 256>& out) {
    // Two steps lead to a width: the encoding gives each code a glyph name, and this map gives the
    // name its width. That is why Differences can reach glyphs that have no code of their own in
    // the face.
    std::unordered_map<std::string, double> width_of;
    for (std::size_t k = 0; k < face.count; ++k) width_of.emplace(face.glyphs[k].name, face.glyphs[k].width);
    const bool symbolic = std::string_view(face.name) == "Symbol" || std::string_view(face.name) == "ZapfDingbats";
    // A dictionary without BaseEncoding leaves this null, which is treated like StandardEncoding
    // below, as is a font with no Encoding at all.
    const Object base = encoding.is_dictionary() ? encoding.get("BaseEncoding") : encoding;
    std::array<std::string, 256> names;
    // Symbol and ZapfDingbats keep the codes of their own table whatever base the font names,
    // since the Latin encodings do not name their glyphs.
    if (symbolic || base.is_null() || base.is_name("StandardEncoding")) {
        for (std::size_t k = 0; k < face.count; ++k)
            if (face.glyphs[k].code >= 0 && face.glyphs[k].code < 256)
                names[static_cast<std::size_t>(face.glyphs[k].code)] = face.glyphs[k].name;
    } else if (base.is_name("WinAnsiEncoding")) {
        for (std::size_t k = 0; k < 256; ++k)
            if (kWinAnsiNames[k]) names[k] = kWinAnsiNames[k];
    } else if (base.is_name("MacRomanEncoding")) {
        // Its first half is WinAnsiEncoding's; the second is not read here.
        for (std::size_t k = 0; k < 128; ++k)
            if (kWinAnsiNames[k]) names[k] = kWinAnsiNames[k];
    } else {
        // Returned before anything is written to out; read_simple then fails and the font counts
        // as not known.
        return false;
    }
    if (encoding.is_dictionary()) {
        // A number sets the code and each name after it takes the next one: [65 /B /C 200 /A] puts
        // B at 65, C at 66 and A at 200. Names before the first number are skipped because code is
        // still -1.
        long code = -1;
        for (const auto& item : encoding.get("Differences").items()) {
            if (auto n = integer_of(item)) {
                code = *n;
            } else if (item.is_name() && code >= 0) {
                // Codes past 255 are counted but not stored, which keeps the index within the
                // array.
                if (code < 256) names[static_cast<std::size_t>(code)] = item.name_value();
                ++code;
            }
        }
    }
    for (std::size_t k = 0; k < 256; ++k) {
        auto it = names[k].empty() ? width_of.end() : width_of.find(names[k]);
        // NaN rather than 0, so that a glyph without a width spoils the whole sum in
        // shown_as_number and gives no answer instead of a wrong one.
        out[k] = it == width_of.end() ? std::nan("") : it->second * 0.001;
    }
    return true;
}

}  // namespace

// The widths of one font, either simple (one byte a code) or composite (codes of one to four bytes
// mapped to CIDs). Objects come from read, which hands out null when the font could not be read in
// full, so the half-filled state of a failed read is never seen.
class FontMetrics {
public:
    static std::unique_ptr<FontMetrics> read(const Object& font) {
        if (!font.is_dictionary()) return nullptr;
        const Object subtype = font.get("Subtype");
        auto m = std::make_unique<FontMetrics>();
        if (subtype.is_name("Type0")) return m->read_composite(font) ? std::move(m) : nullptr;
        if (subtype.is_name("Type1") || subtype.is_name("MMType1") || subtype.is_name("TrueType") ||
            subtype.is_name("Type3"))
            return m->read_simple(font, subtype.is_name("Type3")) ? std::move(m) : nullptr;
        return nullptr;
    }

    // Calls f(advance per unit of font size, whether word spacing applies)
    // for each code of `bytes`.
    template <class F>
    void each(const std::string& bytes, F&& f) const {
        each_code(bytes, [&](std::size_t, std::size_t, double advance, bool word) { f(advance, word); });
    }
    // The same with each code's place in `bytes`: f(offset, length, advance, word).
    template <class F>
    void each_code(const std::string& bytes, F&& f) const {
        // In a simple font each byte is a code, and word spacing goes to byte 32 whatever glyph
        // the encoding puts there.
        if (!composite_) {
            for (std::size_t k = 0; k < bytes.size(); ++k) {
                const auto b = static_cast<unsigned char>(bytes[k]);
                f(k, std::size_t{1}, simple_width(b), b == 32);
            }
            return;
        }
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            // Is at least 1 here, because no code space entry is empty and pos lies before the
            // end; the loop depends on that to finish.
            std::size_t length = code_length(bytes, pos);
            const std::string code = bytes.substr(pos, length);
            const long cid = cid_of(code);
            // Word spacing applies only to a single-byte code 32. A two-byte 00 20, as in the
            // Identity encodings, gets none.
            f(pos, length, cid_advance(cid), length == 1 && code[0] == ' ');
            pos += length;
        }
    }
    bool vertical() const { return vertical_; }

private:
    // Fills simple_ with widths already multiplied by scale_, so that a lookup is a plain array
    // read.
    bool read_simple(const Object& font, bool type3) {
        const Object widths = font.get("Widths");
        const Object descriptor = font.get("FontDescriptor");
        double missing = 0;
        if (descriptor.is_dictionary())
            if (auto v = descriptor.get("MissingWidth").number_value()) missing = *v;
        scale_ = 0.001;
        // Type3 widths are in the font's own glyph space, and the first number of FontMatrix takes
        // them to text space; without it they mean nothing, so the font is refused.
        if (type3) {
            const Object matrix = font.get("FontMatrix");
            auto a = matrix.at(0).number_value();
            if (!a || !std::isfinite(*a)) return false;
            scale_ = *a;
        }
        if (!widths.is_array()) {
            if (type3) return false;
            // Tried before the standard tables because each Courier glyph is 600 wide: the
            // Encoding does not matter, and one that standard_widths would refuse still works
            // here.
            if (is_courier(font.get("BaseFont").name_value())) {
                for (auto& w : simple_) w = 600 * scale_;
                return true;
            }
            // A standard font named without its widths: the standard ones.
            const StandardFace* face = standard_face(font.get("BaseFont").name_value());
            return face && standard_widths(*face, font.get("Encoding"), simple_);
        }
        const auto first = integer_of(font.get("FirstChar")).value_or(0);
        for (int code = 0; code < 256; ++code) {
            // Widths starts at FirstChar: with FirstChar 32, code 65 reads entry 33. Codes outside
            // the array, and entries that are not finite numbers, fall back to MissingWidth, or 0
            // without one.
            const long k = code - first;
            std::optional<double> w;
            if (k >= 0 && static_cast<std::size_t>(k) < widths.size())
                w = widths.at(static_cast<std::size_t>(k)).number_value();
            simple_[static_cast<std::size_t>(code)] = (w && std::isfinite(*w) ? *w : missing) * scale_;
        }
        return true;
    }

    // The encoding has to be read before the widths, since it decides vertical_ and with it
    // whether W and DW or W2 and DW2 are used.
    bool read_composite(const Object& font) {
        composite_ = true;
        const Object descendants = font.get("DescendantFonts");
        const Object cid_font = descendants.is_array() ? descendants.at(0) : descendants;
        if (!cid_font.is_dictionary()) return false;
        const Object encoding = font.get("Encoding");
        if (encoding.is_name("Identity-H") || encoding.is_name("Identity-V")) {
            identity_ = true;
            vertical_ = encoding.is_name("Identity-V");
            // One range from 00 00 to FF FF, so codes are two bytes long, and cid_of returns their
            // value as the CID.
            codespace_.push_back({std::string(2, '\0'), std::string(2, '\xff')});
        } else if (encoding.is_stream()) {
            if (!read_cmap(encoding)) return false;
        } else {
            return false;
        }
        if (vertical_) {
            const Object dw2 = cid_font.get("DW2");
            if (dw2.is_array())
                if (auto v = dw2.at(1).number_value()) default_width_ = *v;
            // The default of the PDF standard for a font without DW2: one em down the column,
            // negative because y grows upwards.
            if (!dw2.is_array()) default_width_ = -1000;
            read_widths(cid_font.get("W2"), 3);
        } else {
            if (auto v = cid_font.get("DW").number_value()) default_width_ = *v;
            read_widths(cid_font.get("W"), 1);
        }
        widths_.finish();
        return true;
    }

    // W: c [w ...] or c1 c2 w; W2: c [w1y vx vy ...] or c1 c2 w1y vx vy.
    void read_widths(const Object& w, std::size_t per_glyph) {
        if (!w.is_array()) return;
        const auto items = w.items();
        std::size_t i = 0;
        // [1 [500 600] 10 20 250] gives CID 1 the width 500, CID 2 600, and CIDs 10 to 20 250.
        // With per_glyph 3 only the first number of each group is kept, the vertical advance. An
        // entry of another shape ends the reading, as the start of the next one can no longer be
        // told; what was added before it stays.
        while (i < items.size()) {
            auto first = integer_of(items[i]);
            if (!first) return;
            if (i + 1 < items.size() && items[i + 1].is_array()) {
                const auto list = items[i + 1].items();
                for (std::size_t k = 0; k + per_glyph <= list.size(); k += per_glyph)
                    if (auto v = list[k].number_value())
                        widths_.add(*first + static_cast<long>(k / per_glyph),
                                    *first + static_cast<long>(k / per_glyph), *v);
                i += 2;
            } else if (i + 2 + per_glyph <= items.size()) {
                auto last = integer_of(items[i + 1]);
                auto v = items[i + 2].number_value();
                if (!last || !v) return;
                widths_.add(*first, *last, *v);
                i += 2 + per_glyph;
            } else {
                return;
            }
        }
    }

    bool read_cmap(const Object& stream) {
        // Read before the CMap's own text, so a WMode defined there replaces this one.
        if (auto wmode = stream.get("WMode").number_value()) vertical_ = *wmode == 1;
        // At most 4 MiB once decoded, which bounds the memory and time an embedded CMap can take.
        auto data = stream.decoded_data(std::size_t{4} << 20);
        if (!data) return false;
        std::vector<Operation> ops;
        try {
            // A CMap is written operands first, like page content, so the content parser can read
            // it: the entries of a section arrive as the operands of its end operator.
            ops = pdf::parse_content(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        } catch (const std::exception&) {
            return false;
        }
        for (const auto& op : ops) {
            const auto& a = op.operands;
            if (op.op == "endcodespacerange") {
                // Both ends must have the same length, from 1 to 4 bytes; code_length compares
                // them byte by byte and relies on it.
                for (std::size_t k = 0; k + 1 < a.size(); k += 2)
                    if (a[k].is_string() && a[k + 1].is_string() &&
                        a[k].string_bytes().size() == a[k + 1].string_bytes().size() && !a[k].string_bytes().empty() &&
                        a[k].string_bytes().size() <= 4)
                        codespace_.push_back({a[k].string_bytes(), a[k + 1].string_bytes()});
            } else if (op.op == "endcidrange") {
                // Stores the distance from code to CID, so one value serves the whole range. For
                // <0010> <0020> 100 it is 100 - 16 = 84, and code 18 becomes CID 102.
                for (std::size_t k = 0; k + 2 < a.size(); k += 3)
                    if (auto cid = integer_of(a[k + 2]); cid && a[k].is_string() && a[k + 1].is_string())
                        cids_.add(code_value(a[k].string_bytes()), code_value(a[k + 1].string_bytes()),
                                  static_cast<double>(*cid - code_value(a[k].string_bytes())));
            } else if (op.op == "endcidchar") {
                for (std::size_t k = 0; k + 1 < a.size(); k += 2)
                    if (auto cid = integer_of(a[k + 1]); cid && a[k].is_string())
                        cids_.add(code_value(a[k].string_bytes()), code_value(a[k].string_bytes()),
                                  static_cast<double>(*cid - code_value(a[k].string_bytes())));
            } else if (op.op == "usecmap") {
                // A CMap built on another is not read here.
                return false;
            } else if (op.op == "def" && a.size() == 2 && a[0].is_name("WMode")) {
                if (auto v = a[1].number_value()) vertical_ = *v == 1;
            }
        }
        cids_.finish();
        // Without a code space the bytes could not be split into codes, so the font counts as not
        // known.
        return !codespace_.empty();
    }

    double simple_width(unsigned char b) const { return simple_[b]; }

    // Tries the shorter lengths first and returns the first that a range holds.
    std::size_t code_length(const std::string& bytes, std::size_t pos) const {
        std::size_t shortest = 4;
        for (std::size_t length = 1; length <= 4 && pos + length <= bytes.size(); ++length) {
            for (const auto& [low, high] : codespace_) {
                if (low.size() != length) continue;
                shortest = std::min(shortest, length);
                bool inside = true;
                for (std::size_t k = 0; k < length && inside; ++k) {
                    const auto b = static_cast<unsigned char>(bytes[pos + k]);
                    // Each byte is tested against its own bounds, not the code as one number: in
                    // <8140> to <9FFC> the code 90 20 is outside, since 20 is below 40, though
                    // 9020 lies between the two ends.
                    inside = static_cast<unsigned char>(low[k]) <= b && b <= static_cast<unsigned char>(high[k]);
                }
                if (inside) return length;
            }
        }
        // No range holds it: as many bytes as the shortest code.
        for (const auto& [low, high] : codespace_) shortest = std::min(shortest, low.size());
        // A string can end in the middle of a code; the last one is then cut to the bytes that are
        // left.
        return std::min(shortest, bytes.size() - pos);
    }

    long cid_of(const std::string& code) const {
        const long v = code_value(code);
        if (identity_) return v;
        if (auto offset = cids_.find(v)) return v + static_cast<long>(*offset);
        // A code the CMap does not map is shown as CID 0, the glyph for undefined characters, and
        // takes its width.
        return 0;
    }

    double cid_advance(long cid) const { return widths_.find(cid).value_or(default_width_) * 0.001; }

    // Written vertically, glyphs advance by their W2 widths; the TJ numbers
    // then move down the column by the same rule.
    bool vertical_ = false;
    // With identity_ the code is the CID and cids_ stays empty.
    bool composite_ = false, identity_ = false;
    // From the units of the font's widths to units of font size; only Type3 fonts change it.
    double scale_ = 0.001;
    std::array<double, 256> simple_{};
    // Lowest and highest code of each range, both of the same length.
    std::vector<std::pair<std::string, std::string>> codespace_;
    RangeTable cids_;  // code ranges with the offset from code to CID
    // By CID, in thousandths as the font lists them; cid_advance scales them, unlike simple_,
    // which is scaled when filled.
    RangeTable widths_;
    double default_width_ = 1000;
};

FontWidths::FontWidths(Object resources) : resources_(std::move(resources)) {}
// Defined here, where FontMetrics is complete: the map's unique_ptrs cannot delete a type that is
// only declared, as it is in the header.
FontWidths::~FontWidths() = default;

const FontMetrics* FontWidths::metrics(const std::string& name) {
    // A font that cannot be read leaves a null entry, so it is not tried again on the next call.
    // The pointer returned belongs to fonts_ and lasts as long as this object.
    auto [it, fresh] = fonts_.try_emplace(name);
    if (fresh && resources_.is_dictionary()) {
        const Object fonts = resources_.get("Font");
        if (fonts.is_dictionary()) it->second = FontMetrics::read(fonts.get(name));
    }
    return it->second.get();
}

// For a string advancing 0.5 at size 12 with a character spacing of 0.6, the total is 500 + 0.6 *
// 1000 / 12 = 550 and the answer -550. A TJ number in the operation moves back when positive, so
// it is subtracted from the total.
std::optional<double> FontWidths::shown_as_number(const Operation& op, const TextAt& t) {
    const FontMetrics* m = metrics(t.font);
    double char_spacing = t.char_spacing, word_spacing = t.word_spacing;
    std::vector<Object> shown;
    if (op.op == "\"") {
        auto arg = [&](std::size_t k) { return k < op.operands.size() ? op.operands[k].number_value() : std::nullopt; };
        // The operator " carries its own spacings, word spacing first and then character spacing,
        // and they replace those of the text state.
        word_spacing = arg(0).value_or(0);
        char_spacing = arg(1).value_or(0);
        if (op.operands.size() > 2) shown.push_back(op.operands[2]);
    } else if (op.op == "TJ") {
        if (!op.operands.empty()) shown = op.operands[0].items();
    } else if (!op.operands.empty()) {
        shown.push_back(op.operands[0]);
    }
    // The advance in thousandths of the font size.
    double total = 0, spacing = 0;
    bool glyphs = false;
    for (const auto& item : shown) {
        if (item.is_string()) {
            // Asked only when a string turns up: a TJ holding nothing but numbers can be answered
            // without the font.
            if (!m) return std::nullopt;
            m->each(item.string_bytes(), [&](double advance, bool word) {
                glyphs = true;
                total += advance * 1000;
                spacing += char_spacing + (word ? word_spacing : 0);
            });
        } else if (auto n = item.number_value()) {
            total -= *n;
        }
    }
    if (glyphs && spacing != 0) {
        // Spacing is in text space units, not scaled by the font size, so it must be divided by
        // the size to become a TJ number; at size 0 no number could express it.
        if (!(std::isfinite(t.size) && t.size != 0)) return std::nullopt;
        total += spacing * 1000 / t.size;
    }
    // Also catches the NaN of a glyph without a known width.
    if (!std::isfinite(total)) return std::nullopt;
    return -total;
}

bool FontWidths::codes(const std::string& font, const std::string& bytes, std::vector<ShownCode>& out) {
    // Cleared first, so a false answer leaves no codes of an earlier call behind.
    out.clear();
    const FontMetrics* m = metrics(font);
    if (!m) return false;
    m->each_code(bytes, [&](std::size_t offset, std::size_t length, double advance, bool word) {
        // The advance may be NaN for a code the standard face has no glyph for; the answer is
        // still true, so callers have to test it.
        out.push_back({offset, length, advance, word});
    });
    return true;
}

bool FontWidths::vertical(const std::string& font) {
    const FontMetrics* m = metrics(font);
    // A font that is not known counts as horizontal.
    return m && m->vertical();
}

// The first operation that decides ends the search; others, such as a font or colour change, are
// passed over. The operators ' and " show text too, but move to a new line first, so they count as
// an end of the line. `last` is included, and may lie past the end of the list.
bool line_continues_after(const std::vector<Operation>& ops, std::size_t i, std::size_t last) {
    for (std::size_t k = i + 1; k <= last && k < ops.size(); ++k) {
        const std::string& o = ops[k].op;
        if (o == "Tj" || o == "TJ") return true;
        if (o == "BT" || o == "ET" || o == "Td" || o == "TD" || o == "T*" || o == "Tm" || o == "'" || o == "\"")
            return false;
    }
    return false;
}

}  // namespace vellumo::marks
