/*
 * Finds the glyphs whose middle lies under a cover rectangle and, when asked to write, takes them
 * out of the page content. The entry points load the document, turn each view rectangle into page
 * coordinates and run one Remover per page entry. Remover walks the operations in order, follows
 * the graphics and text state, and replaces a text-showing operation by a TJ in which removed
 * glyphs become position numbers, so the remaining text stays where it was. Covered inline images,
 * forms with text and runs of unknown width are counted in CoveredText and left in place.
 */
#include "marks/covered_text.hpp"

#include "marks/page_edits.hpp"
#include "marks/text_advance.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vellumo::marks {

namespace {

using app::CommandError;

// The page's box under `key` (its own or an ancestor's, at most 8 up), corners in order.
std::optional<Cover> page_box(const Object& page, std::string_view key) {
    Object node = page;
    for (int depth = 0; depth <= 8 && node.is_dictionary_like(); ++depth) {
        const Object box = node.get(key);
        if (box.is_array() && box.size() == 4) {
            double v[4];
            for (std::size_t k = 0; k < 4; ++k) {
                auto n = box.at(k).number_value();
                // A box of four entries with one that is not a finite number ends the search
                // without a box, whereas an entry that is not an array of four is passed over for
                // the parent's.
                if (!n || !std::isfinite(*n)) return std::nullopt;
                v[k] = *n;
            }
            // PDF allows any two opposite corners: 612 0 0 792 becomes 0 0 612 792.
            return Cover{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
        }
        node = node.get("Parent");
    }
    return std::nullopt;
}

// Edges count as inside, unlike in meets, where boxes that only touch do not meet.
bool inside(const std::vector<Cover>& covers, Point p) {
    for (const auto& c : covers)
        if (c.x0 <= p.x && p.x <= c.x1 && c.y0 <= p.y && p.y <= c.y1) return true;
    return false;
}

// Whether the box of the unit square's corners under `m` meets a cover.
bool meets(const std::vector<Cover>& covers, const Matrix& m, double x0, double y0, double x1, double y1) {
    // All four corners are mapped because the matrix may rotate: a quarter turn takes the unit
    // square to x from -1 to 0 and y from 0 to 1. For a slanted shape the box is larger than the
    // shape, so it can meet a cover that the shape itself misses.
    double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        const Point p = apply(m, x, y);
        lx = std::min(lx, p.x);
        ly = std::min(ly, p.y);
        hx = std::max(hx, p.x);
        hy = std::max(hy, p.y);
    }
    for (const auto& c : covers)
        if (lx < c.x1 && c.x0 < hx && ly < c.y1 && c.y0 < hy) return true;
    return false;
}

// The part of the state that q saves and Q restores. `scale` is the Tz operand divided by 100, so
// 1 is the normal width.
struct State {
    Matrix ctm;
    std::string font;
    double size = 0, char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0;
};

// Empty for an operand that is missing, not a number or not finite; step then leaves the matching
// state field at its old value.
std::optional<double> number_at(const std::vector<Object>& a, std::size_t k) {
    if (k >= a.size()) return std::nullopt;
    auto v = a[k].number_value();
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

bool shows_text(const std::vector<Operation>& ops) {
    return std::any_of(ops.begin(), ops.end(), [](const Operation& o) { return is_text_showing(o.op); });
}

class Remover {
public:
    // Members are initialised in the order they are declared, so resources_ is copied before
    // widths_ takes the argument by move. Declaring widths_ first would leave resources_ with a
    // moved-from object.
    Remover(const std::vector<Cover>& covers, Object resources, ContentAllowance& allowance)
        : covers_(covers), resources_(resources), widths_(std::move(resources)), allowance_(allowance) {}

    // The operations rewritten; `report` counts what was and was not done.
    std::vector<Operation> run(const std::vector<Operation>& ops, CoveredText& report) {
        // The state is not reset here, so each content stream needs a new Remover.
        std::vector<Operation> out;
        out.reserve(ops.size());
        for (const auto& op : ops) step(op, out, report);
        return out;
    }

private:
    // Updates the tracked state and then copies the operation unchanged. Only the text-showing
    // operators return early, because show writes its own output.
    void step(const Operation& op, std::vector<Operation>& out, CoveredText& report) {
        const std::string& o = op.op;
        const auto& a = op.operands;
        if (o == "q") {
            stack_.push_back(g_);
        } else if (o == "Q") {
            // A Q with nothing saved leaves the tracked state alone but is still copied out.
            if (!stack_.empty()) {
                g_ = stack_.back();
                stack_.pop_back();
            }
        } else if (o == "cm") {
            if (auto m = matrix_from_operands(a)) g_.ctm = multiply(*m, g_.ctm);
        } else if (o == "BT") {
            tm_ = tlm_ = Matrix{};
        } else if (o == "Tf") {
            if (!a.empty() && a[0].is_name()) g_.font = a[0].name_value();
            if (auto v = number_at(a, 1)) g_.size = *v;
        } else if (o == "Tc") {
            if (auto v = number_at(a, 0)) g_.char_spacing = *v;
        } else if (o == "Tw") {
            if (auto v = number_at(a, 0)) g_.word_spacing = *v;
        } else if (o == "Tz") {
            if (auto v = number_at(a, 0)) g_.scale = *v / 100;
        } else if (o == "TL") {
            if (auto v = number_at(a, 0)) g_.leading = *v;
        } else if (o == "Ts") {
            if (auto v = number_at(a, 0)) g_.rise = *v;
        } else if (o == "Tm") {
            if (auto m = matrix_from_operands(a)) tm_ = tlm_ = *m;
        } else if (o == "Td" || o == "TD") {
            auto x = number_at(a, 0), y = number_at(a, 1);
            // Both operands must be valid, or neither matrix moves. TD also sets the leading: 0
            // -14 TD makes it 14, which a later T* uses.
            if (x && y) {
                if (o == "TD") g_.leading = -*y;
                tlm_ = tm_ = multiply(Matrix{1, 0, 0, 1, *x, *y}, tlm_);
            }
        } else if (o == "T*") {
            next_line();
        } else if (o == "Tj" || o == "TJ" || o == "'" || o == "\"") {
            return show(op, out, report);
        } else if (o == "BI") {
            // An inline image is painted on the unit square under the current matrix.
            if (meets(covers_, g_.ctm, 0, 0, 1, 1)) ++report.inline_images;
        } else if (o == "Do") {
            if (!a.empty() && a[0].is_name()) form(a[0].name_value(), report);
        }
        out.push_back(op);
    }

    // Moves from the start of the current line, not from the end of its text: with a leading of 12
    // the new line starts 12 units lower in text space.
    void next_line() { tlm_ = tm_ = multiply(Matrix{1, 0, 0, 1, 0, -g_.leading}, tlm_); }

    void form(const std::string& name, CoveredText& report) {
        const Object xobjects = resources_.is_dictionary_like() ? resources_.get("XObject") : Object{};
        const Object x = xobjects.is_dictionary() ? xobjects.get(name) : Object{};
        if (!x.is_stream() || !x.get("Subtype").is_name("Form")) return;
        Matrix m = g_.ctm;
        // The form's own Matrix applies first and the page's current matrix after it, so it is the
        // left factor.
        if (auto own = matrix_from_operands(x.get("Matrix").items())) m = multiply(*own, g_.ctm);
        const Object box = x.get("BBox");
        double b[4] = {0, 0, 0, 0};
        // A corner that is not a number counts as 0.
        for (std::size_t k = 0; k < 4; ++k) b[k] = box.at(k).number_value().value_or(0);
        if (!meets(covers_, m, std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])))
            return;
        // Reads the form against the same allowance as the page, so many forms cannot each claim a
        // full one. A form that fails to parse is not counted, and the walk goes on.
        try {
            auto ops = read_form_bounded(x, allowance_);
            if (ops && shows_text(*ops)) ++report.forms_with_text;
        } catch (const pdf::Error&) {
        }
    }

    // Brings the four text-showing operators to one list of strings and numbers, places every
    // glyph, and then decides whether the original operation or a rewritten one goes out.
    void show(const Operation& op, std::vector<Operation>& out, CoveredText& report) {
        const auto& a = op.operands;
        std::vector<Object> items;
        // The quote operators move to the next line before showing, so the matrices must move
        // before to_page is computed. The double quote takes word spacing, character spacing and
        // the string, in that order.
        if (op.op == "'") {
            next_line();
            if (!a.empty()) items.push_back(a[0]);
        } else if (op.op == "\"") {
            if (auto v = number_at(a, 0)) g_.word_spacing = *v;
            if (auto v = number_at(a, 1)) g_.char_spacing = *v;
            next_line();
            if (a.size() > 2) items.push_back(a[2]);
        } else if (op.op == "TJ") {
            if (!a.empty()) items = a[0].items();
        } else if (!a.empty()) {
            items.push_back(a[0]);
        }
        const bool vertical = widths_.vertical(g_.font);
        const Matrix to_page = multiply(tm_, g_.ctm);
        const double size = g_.size, scale = g_.scale;
        // The number of the TJ that moves the position by `d` (text space).
        const double per_number = vertical ? size / 1000 : size * scale / 1000;
        double x = 0, y = 0;
        bool known = true;
        std::size_t removed = 0;
        // The TJ written when glyphs are taken out: strings kept and numbers.
        std::vector<Object> written;
        std::string kept;
        // The sum of the numbers due before the next kept string, both those from the original TJ
        // and those standing in for removed glyphs.
        double pending = 0;
        bool has_pending = false;
        // Writes the number before the string, since `pending` belongs to the gap in front of
        // `kept`. With nothing kept it returns early, so neighbouring gaps add up to one number.
        auto flush_string = [&] {
            if (kept.empty()) return;
            if (has_pending) {
                written.push_back(real32(pending));
                pending = 0;
                has_pending = false;
            }
            written.push_back(Object::string(kept));
            kept.clear();
        };
        for (const auto& item : items) {
            if (item.is_string()) {
                const std::string bytes = item.string_bytes();
                // Without codes for the font, each byte is placed as one glyph half an em wide.
                // That is enough to tell whether the run is probably covered, but `known` is now
                // false, so the run will not be rewritten.
                if (!widths_.codes(g_.font, bytes, codes_)) {
                    known = false;
                    codes_.clear();
                    for (std::size_t k = 0; k < bytes.size(); ++k)
                        codes_.push_back({k, 1, 0.5, static_cast<unsigned char>(bytes[k]) == 32});
                }
                for (const auto& c : codes_) {
                    // A code the font has no width for: placed as if half an em wide.
                    double advance = c.advance;
                    if (!std::isfinite(advance)) {
                        known = false;
                        advance = vertical ? -1 : 0.5;
                    }
                    const double spacing = g_.char_spacing + (c.word ? g_.word_spacing : 0);
                    Point middle;
                    double d;
                    if (vertical) {
                        // The word and character spacing is added to the advance but kept out of
                        // the middle point, which belongs to the glyph alone.
                        d = advance * size + spacing;
                        middle = {x, y + advance * size / 2};
                    } else {
                        d = (advance * size + spacing) * scale;
                        // Half the advance along the line and 0.3 of the size above the baseline,
                        // plus the rise. At size 10 with an advance of 0.5 and no rise, a glyph at
                        // x = 0 is tested at (2.5, 3).
                        middle = {x + advance * size * scale / 2, g_.rise + 0.3 * size};
                    }
                    if (inside(covers_, apply(to_page, middle.x, middle.y))) {
                        ++removed;
                        // The string kept so far must go out before `pending` changes, or the gap
                        // would land in front of it. At size 10 and scale 1 a removed glyph with
                        // an advance of 0.5 and no spacing has d = 5 and adds -500, which moves
                        // the position on by the same 5.
                        flush_string();
                        if (per_number != 0) pending -= d / per_number;
                        has_pending = true;
                    } else {
                        kept += bytes.substr(c.offset, c.length);
                    }
                    (vertical ? y : x) += d;
                }
            } else if (auto n = item.number_value()) {
                // An original number moves the position and joins `pending`, so it survives next
                // to removed glyphs.
                if (std::isfinite(*n)) {
                    (vertical ? y : x) -= *n * per_number;
                    flush_string();
                    pending += *n;
                    has_pending = true;
                }
            }
        }
        // Done before any return below, so later runs are placed rightly whatever is written for
        // this one. tlm_ stays, because the next line is measured from the start of this one.
        tm_ = multiply(Matrix{1, 0, 0, 1, x, y}, tm_);
        // An untouched run goes out as the original operation, quote operators included, and not
        // as an equivalent TJ.
        if (removed == 0) {
            out.push_back(op);
            return;
        }
        // A gap of uncertain width would shift the rest of the line, so the whole run stays. It
        // counts as one run, however many of its glyphs are covered.
        if (!known || per_number == 0 || !std::isfinite(pending)) {
            ++report.unknown_font_runs;
            out.push_back(op);
            return;
        }
        report.glyphs_removed += removed;
        // A gap at the end is written too, because a following Tj on the same line starts where
        // this run stops.
        flush_string();
        if (has_pending && pending != 0) written.push_back(real32(pending));
        // TJ neither changes lines nor sets spacing, so those effects are written out first: 2 1
        // (x) " becomes 2 Tw, 1 Tc, T* and then the TJ.
        if (op.op == "'") {
            out.push_back(make_operation("T*"));
        } else if (op.op == "\"") {
            out.push_back(make_operation("Tw", {a.size() > 0 ? a[0] : Object::integer(0)}));
            out.push_back(make_operation("Tc", {a.size() > 1 ? a[1] : Object::integer(0)}));
            out.push_back(make_operation("T*"));
        }
        out.push_back(make_operation("TJ", {Object::array(written)}));
    }

    // Held by reference, as is the allowance, so both must outlive the Remover.
    const std::vector<Cover>& covers_;
    Object resources_;
    FontWidths widths_;
    ContentAllowance& allowance_;
    State g_;
    std::vector<State> stack_;
    // The text matrix and the line matrix. They are outside State, so q and Q leave them alone.
    Matrix tm_, tlm_;
    // A buffer reused from string to string; its content is valid only for the string being
    // placed.
    std::vector<FontWidths::ShownCode> codes_;
};

}  // namespace

// The view measures y downwards from the top edge, the page upwards from the bottom. On a 0 0 612
// 792 page, x 100, y 50, width 200 and height 20 give 100 722 300 742. A crop box counts only
// where it overlaps the media box; without a usable media box, 612 by 792 is assumed.
Cover cover_from_view(const Object& page, double x, double y, double width, double height) {
    Cover view = page_box(page, "MediaBox").value_or(Cover{0, 0, 612, 792});
    if (auto crop = page_box(page, "CropBox")) {
        const Cover clipped{std::max(crop->x0, view.x0), std::max(crop->y0, view.y0), std::min(crop->x1, view.x1),
                            std::min(crop->y1, view.y1)};
        if (clipped.x1 > clipped.x0 && clipped.y1 > clipped.y0) view = clipped;
    }
    const double xa = view.x0 + x, xb = view.x0 + x + width;
    const double ya = view.y1 - y, yb = view.y1 - y - height;
    return Cover{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// With `write` false the same walk is made and nothing is stored, so glyphs_removed then tells how
// many would go.
CoveredText remove_covered_text(pdf::Document& d, const Object& page, const std::vector<Cover>& covers, bool write) {
    CoveredText report;
    if (covers.empty()) return report;
    ContentAllowance allowance;
    std::vector<Operation> ops;
    try {
        ops = read_page_bounded(page, allowance);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read page content: ") + e.what());
    }
    Remover remover(covers, page_resources(page), allowance);
    std::vector<Operation> out = remover.run(ops, report);
    // With nothing removed, the page's content is not encoded again and keeps its original form.
    if (!write || report.glyphs_removed == 0) return report;
    ops.clear();
    std::string content;
    try {
        content = pdf::encode_content(out);
        store_page_content(d, page, content);
    } catch (const std::exception& e) {
        throw CommandError(std::string("Could not store page content: ") + e.what());
    }
    return report;
}

// Checks shape and number types only. Whether a page exists is checked in run_covers, once the
// document is loaded, and a rectangle with negative width or height is put in order by
// cover_from_view.
DocumentCovers covers_arg(app::Args& a) {
    using app::Args;
    app::Json v = a.value("covers");
    if (!v.is_array()) a.fail("covers", "invalid type: " + Args::describe_found(v) + ", expected a sequence");
    DocumentCovers out;
    for (const auto& page : v) {
        if (!page.is_object() || !page.contains("pageIndex") || !page.contains("rects"))
            a.fail("covers", "expected objects with `pageIndex` and `rects`");
        const app::Json& index = page["pageIndex"];
        if (!index.is_number_unsigned() && !(index.is_number_integer() && index.get<std::int64_t>() >= 0))
            a.fail("covers", "invalid type: " + Args::describe_found(index) + ", expected u64");
        const app::Json& rects = page["rects"];
        if (!rects.is_array())
            a.fail("covers", "invalid type: " + Args::describe_found(rects) + ", expected a sequence");
        std::vector<std::array<double, 4>> list;
        for (const auto& r : rects) {
            if (!r.is_array() || r.size() != 4) a.fail("covers", "expected an array of length 4");
            std::array<double, 4> box{};
            for (std::size_t k = 0; k < 4; ++k) {
                if (!r[k].is_number())
                    a.fail("covers", "invalid type: " + Args::describe_found(r[k]) + ", expected f64");
                box[k] = r[k].get<double>();
            }
            list.push_back(box);
        }
        out.emplace_back(index.get<std::uint64_t>(), std::move(list));
    }
    return out;
}

std::optional<DocumentCovers> optional_covers_arg(app::Args& a) {
    auto v = a.optional_value("covers");
    // A missing or null value answers nothing, while an empty array answers an empty list, so a
    // caller can tell the two apart.
    if (!v || v->is_null()) return std::nullopt;
    return covers_arg(a);
}

namespace {

// Runs `remove_covered_text` over the covered pages of the loaded document;
// the report page by page and the number of glyphs taken out.
std::pair<app::Json, std::size_t> run_covers(pdf::Document& d, const DocumentCovers& covers, bool write) {
    std::vector<Object> pages;
    // If the page tree cannot be read the list stays empty, and the first cover then fails as a
    // page that is not in the document.
    try {
        pages = d.pages();
    } catch (const pdf::Error&) {
    }
    app::Json report = app::Json::array();
    std::size_t removed = 0;
    for (const auto& [index, rects] : covers) {
        // Indexes count from 0 and the message from 1: index 3 in a document of three pages is
        // reported as page 4.
        if (index >= pages.size())
            throw CommandError("Page " + std::to_string(index + 1) + " is not in this document.");
        std::vector<Cover> list;
        for (const auto& r : rects) list.push_back(cover_from_view(pages[index], r[0], r[1], r[2], r[3]));
        const CoveredText done = remove_covered_text(d, pages[index], list, write);
        removed += done.glyphs_removed;
        report.push_back({{"pageIndex", index},
                          {"removed", done.glyphs_removed},
                          {"unknownFonts", done.unknown_font_runs},
                          {"inlineImages", done.inline_images},
                          {"formsWithText", done.forms_with_text}});
    }
    return {std::move(report), removed};
}

pdf::Document load_covered(const pdf::Bytes& bytes) {
    try {
        return pdf::Document::load(bytes);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Failed to load PDF: ") + e.what());
    }
}

}  // namespace

pdf::Bytes without_covered_text(pdf::Bytes bytes, const DocumentCovers& covers) {
    // Without covers the input goes back unparsed, so even bytes that are not a PDF pass through
    // here.
    if (covers.empty()) return bytes;
    try {
        pdf::Document d = load_covered(bytes);
        // With no glyph removed the caller gets the original bytes back, not a newly saved file.
        if (run_covers(d, covers, true).second == 0) return bytes;
        return d.save_keeping_streams();
    } catch (const std::exception& e) {
        // The prefix goes in front of inner messages as well, so a load failure reads as this text
        // followed by "Failed to load PDF: ". covered_text_report adds no such prefix.
        throw CommandError(std::string(kCoveredTextFailure) + e.what());
    }
}

app::Json covered_text_report(pdf::Bytes bytes, const DocumentCovers& covers) {
    pdf::Document d = load_covered(bytes);
    return run_covers(d, covers, false).first;
}

}  // namespace vellumo::marks
