/*
 * Turns annotations into ordinary page content: for every page, flatten_annotations picks either
 * the comments or the form widgets, takes them off the page and draws their appearances in place.
 * Each drawing pairs an appearance stream with the matrix that fits it to the annotation's
 * rectangle. The drawings of a page are gathered first and written together by draw_onto, which
 * edits the page's resources and contents once. The small readers for boxes and annotations treat
 * malformed values as absent.
 */
#include "compress/flatten.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace vellumo::compress {

namespace {

// Bounds the climb through Parent links, so a page tree that loops back on itself still ends the
// search. The page and up to 64 ancestors are looked at.
constexpr int kMaxResourceAncestors = 64;

// The annotation flags as a whole number: integers as they are, reals
// truncated toward zero (saturating; NaN is 0), anything else 0.
long long flags_of(const Object& annot) {
    const Object f = annot.get("F");
    if (auto i = f.integer_value()) return *i;
    if (auto r = f.number_value()) {
        if (std::isnan(*r)) return 0;
        // The limits lie just inside the range of long long (about 9.22e18), because converting a
        // double outside that range is undefined behaviour.
        if (*r >= 9.2e18) return std::numeric_limits<long long>::max();
        if (*r <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(*r);
    }
    return 0;
}

// The reference of the normal appearance to draw; none when there is no usable one.
std::optional<Object> normal_appearance(const Object& annot) {
    const Object ap = annot.get("AP");
    if (!ap.is_dictionary_like()) return std::nullopt;
    if (!ap.has("N")) return std::nullopt;
    const Object n = ap.get("N");
    if (n.is_reference() && n.is_stream()) return n;
    // A dictionary here holds one appearance per state, and AS names the current one: with AS /On,
    // the entry On is taken. The result must be a reference, since it is later listed as an
    // XObject; whether it leads to a stream is checked by the caller.
    if (n.is_dictionary()) {
        const Object as = annot.get("AS");
        if (!as.is_name()) return std::nullopt;
        const std::string state = as.name_value();
        if (!n.has(state)) return std::nullopt;
        const Object chosen = n.get(state);
        if (chosen.is_reference()) return chosen;
    }
    return std::nullopt;
}

// One entry that is not a number makes the whole matrix the identity; a partly read matrix is not
// used.
std::array<double, 6> matrix_of(const Object& stream) {
    const std::array<double, 6> identity{1, 0, 0, 1, 0, 0};
    const Object m = stream.get("Matrix");
    if (!m.is_array() || m.size() != 6) return identity;
    std::array<double, 6> out{};
    for (std::size_t i = 0; i < 6; ++i) {
        auto v = m.at(i).number_value();
        if (!v) return identity;
        out[i] = *v;
    }
    return out;
}

struct Drawing {
    Object appearance;
    std::array<double, 6> m;
};

// The placement of the appearance's box, as transformed by its own matrix,
// over the rectangle; none when the transformed box is empty.
std::optional<std::array<double, 6>> placement(const std::array<double, 4>& rect, const Object& stream) {
    std::array<double, 4> box{0, 0, 1, 1};
    if (auto b = rect_of(stream.get("BBox"))) box = *b;
    const auto m = matrix_of(stream);
    double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
    // All four corners are needed: under a rotation or skew the extremes may come from any of
    // them.
    for (auto [x, y] : {std::pair{box[0], box[1]}, {box[2], box[1]}, {box[0], box[3]}, {box[2], box[3]}}) {
        const double tx = m[0] * x + m[2] * y + m[4];
        const double ty = m[1] * x + m[3] * y + m[5];
        if (!std::isnan(tx)) min_x = std::min(min_x, tx), max_x = std::max(max_x, tx);
        if (!std::isnan(ty)) min_y = std::min(min_y, ty), max_y = std::max(max_y, ty);
    }
    const double w = max_x - min_x, h = max_y - min_y;
    // Written as negations so that a NaN size is refused too, as is the negative infinity left
    // when no corner gave a number.
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    const double rx0 = std::min(rect[0], rect[2]), ry0 = std::min(rect[1], rect[3]);
    const double rx1 = std::max(rect[0], rect[2]), ry1 = std::max(rect[1], rect[3]);
    const double sx = (rx1 - rx0) / w, sy = (ry1 - ry0) / h;
    return std::array<double, 6>{sx, 0, 0, sy, rx0 - min_x * sx, ry0 - min_y * sy};
}

// A direct, shallow copy of a dictionary (or of a stream's dictionary).
Object copy_dictionary(const Object& d) {
    Object out = Object::dictionary();
    if (!d.is_dictionary_like()) return out;
    for (const auto& k : d.keys()) out.set(k, d.get(k));
    return out;
}

// The page's own `key`, else the nearest ancestor's, where `usable` takes it.
template <class Usable>
Object inherited(const Object& page, std::string_view key, Usable usable) {
    Object node = page;
    for (int i = 0; i <= kMaxResourceAncestors; ++i) {
        const Object r = node.get(key);
        if (usable(r)) return r;
        const Object parent = node.get("Parent");
        if (!parent.is_reference() || !parent.is_dictionary()) break;
        node = parent;
    }
    return Object();
}

Object inherited_resources(const Object& page) {
    return inherited(page, "Resources", [](const Object& r) { return r.is_dictionary_like(); });
}

void draw_onto(Document& doc, Object& page, const std::vector<Drawing>& drawings) {
    // Resources may be inherited or shared by several pages, so the new names go into copies,
    // which are then set on this page alone.
    Object resources = copy_dictionary(inherited_resources(page));
    Object xobjects = copy_dictionary(resources.get("XObject"));
    // Closes the "q" of the stream put before the old contents. Together they undo graphics state
    // changes left by the page, which would otherwise shift or scale the drawings.
    std::string content = "Q\n";
    unsigned counter = 0;
    for (const auto& d : drawings) {
        std::string name;
        // Skips names the page already uses: if vellFlat1 exists, the first drawing becomes
        // vellFlat2.
        do name = "vellFlat" + std::to_string(++counter);
        while (xobjects.has(name));
        xobjects.set(name, d.appearance);
        // Each drawing has its own q and Q, so its matrix does not carry over to the next, as in
        // "q 0.5 0 0 0.5 195 295 cm /vellFlat1 Do Q".
        content += "q ";
        for (double v : d.m) content += format_pdf_number(v) + " ";
        content += "cm /" + name + " Do Q\n";
    }
    const Object open = doc.add_stream("q\n");
    const Object draw = doc.add_stream(content);
    std::vector<Object> contents{open};
    const Object old = page.get("Contents");
    if (old.is_array())
        for (auto& c : old.items()) contents.push_back(c);
    else if (old.is_reference())
        contents.push_back(old);
    contents.push_back(draw);
    resources.set("XObject", xobjects);
    page.set("Resources", resources);
    page.set("Contents", Object::array(contents));
}

}  // namespace

// A page tree that cannot be read gives no pages, so flattening such a document changes nothing
// and answers its initial counts.
std::vector<Object> pages_of(const Document& doc) {
    try {
        return doc.pages();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<Object> page_annotations(const Object& page) {
    if (!page.is_dictionary()) return {};
    const Object annots = page.get("Annots");
    return annots.is_array() ? annots.items() : std::vector<Object>{};
}

// Corners come back in the order written; callers that need them sorted do it themselves.
std::optional<std::array<double, 4>> rect_of(const Object& o) {
    if (!o.is_array() || o.size() != 4) return std::nullopt;
    std::array<double, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto v = o.at(i).number_value();
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

// A malformed box does not stop the search: the nearest ancestor with four numbers is used.
// Corners are sorted, so [612 792 0 0] becomes [0 0 612 792].
std::optional<std::array<double, 4>> page_media_box(const Object& page) {
    const auto box = rect_of(inherited(page, "MediaBox", [](const Object& b) { return rect_of(b).has_value(); }));
    if (!box) return std::nullopt;
    const auto& b = *box;
    return std::array<double, 4>{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
                                 std::max(b[1], b[3])};
}

// Fixed notation, because PDF numbers have no exponent form. 0.5 goes through "0.5000" to "0.5",
// 12 ends as "12", and -0.00001 rounds to "-0.0000", is trimmed to "-0" and becomes "0".
std::string format_pdf_number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

FlattenCounts flatten_annotations(Document& doc, bool comments) {
    FlattenCounts counts;
    for (Object page : pages_of(doc)) {
        const auto annots = page_annotations(page);
        if (annots.empty()) continue;
        std::vector<Object> kept;
        std::vector<Drawing> drawings;
        for (const Object& entry : annots) {
            if (!entry.is_dictionary_like()) {
                kept.push_back(entry);
                continue;
            }
            const std::string subtype = entry.get("Subtype").name_value();
            // The two modes do not overlap: widgets are left alone when comments are flattened,
            // and links are kept in both.
            const bool candidate = comments ? (subtype != "Link" && subtype != "Widget") : subtype == "Widget";
            if (!candidate) {
                kept.push_back(entry);
                continue;
            }
            // 0x22 joins the PDF flags Hidden (2) and NoView (32). Flags of 4 pass, while 6
            // contains Hidden, so that annotation is dropped undrawn.
            if (subtype == "Popup" || (flags_of(entry) & 0x22) != 0) {
                ++counts.removed;
                continue;
            }
            const auto appearance = normal_appearance(entry);
            // Nothing can be drawn, yet the annotation still leaves the page; the count records
            // it.
            if (!appearance) {
                ++counts.no_appearance;
                continue;
            }
            const auto rect = entry.has("Rect") ? rect_of(entry.get("Rect")) : std::nullopt;
            if (!rect || !appearance->is_stream()) continue;
            const auto m = placement(*rect, *appearance);
            if (!m) continue;
            drawings.push_back({*appearance, *m});
            ++counts.flattened;
        }
        if (!page.is_dictionary()) continue;
        if (kept.empty())
            page.remove("Annots");
        else
            page.set("Annots", Object::array(kept));
        // A page that only lost annotations keeps its contents and resources untouched.
        if (!drawings.empty()) draw_onto(doc, page, drawings);
    }
    return counts;
}

}  // namespace vellumo::compress
