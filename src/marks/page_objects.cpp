/*
 * Turns a page's content stream into a list of painted marks with boxes, operation ranges and
 * counts, and renders that list as JSON. read_page_marks_body parses the page, finds its resources
 * and hidden layers, counts form uses, then runs a Walk over the operations. A Walk interprets one
 * stream and starts another Walk for a form it paints. They share one MarkCollector, which holds
 * the content allowance, the form cache, the marks and the statistics. Counting has to come before
 * walking, because a mark's shared flag is read from those counts.
 */
#include "marks/page_objects.hpp"

#include "marks/text_advance.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vellumo::marks {

using app::Json;

// Points are row vectors, so the product applies m first and n second; swapping the arguments
// gives a different matrix. Moving by (10, 0) and then scaling by 2 gives e = 10 * 2 = 20, while
// the other order would leave e at 10.
Matrix multiply(const Matrix& m, const Matrix& n) {
    return Matrix{m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,        m.c * n.a + m.d * n.c,
                  m.c * n.b + m.d * n.d,        m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

Point apply(const Matrix& m, double x, double y) {
    return Point{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// Operands past the sixth are ignored. Fewer than six, or a non-number among the first six, gives
// nullopt, and callers then keep the matrix they had.
std::optional<Matrix> matrix_from_operands(const std::vector<Object>& operands) {
    if (operands.size() < 6) return std::nullopt;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        auto n = operands[static_cast<std::size_t>(i)].number_value();
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// ---- JSON ----

namespace {

// nlohmann writes a NaN or an infinity as null.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

Json id_json(const ObjectId& id) { return Json::array({id.number, id.generation}); }

}  // namespace

// Absent optionals are written as explicit nulls, so each key is present in every mark and a
// reader need not test for missing ones.
Json to_json(const PageMark& m) {
    Json outline = Json::array();
    for (const auto& poly : m.outline) {
        Json p = Json::array();
        for (const auto& pt : poly) p.push_back(Json::array({number(pt.x), number(pt.y)}));
        outline.push_back(std::move(p));
    }
    Json ctm = Json::array();
    for (double v : {m.ctm.a, m.ctm.b, m.ctm.c, m.ctm.d, m.ctm.e, m.ctm.f}) ctm.push_back(number(v));
    Json j;
    j["kind"] = m.kind;
    // A shading has no known extent and carries NaN in all four places, which number() turns into
    // nulls here.
    j["bbox"] = Json::array({number(m.bbox[0]), number(m.bbox[1]), number(m.bbox[2]), number(m.bbox[3])});
    j["op_start"] = m.op_start;
    j["op_end"] = m.op_end;
    j["in_form"] = m.in_form ? Json(*m.in_form) : Json(nullptr);
    j["stream_id"] = m.stream_id ? id_json(*m.stream_id) : Json(nullptr);
    j["shared"] = m.shared;
    j["clipped"] = m.clipped;
    j["filled"] = m.filled;
    // Present for the last text operation of a run and null for earlier ones and for other kinds
    // of mark; see mark_run_ends.
    if (m.text_matrix) {
        Json t = Json::array();
        const auto& x = *m.text_matrix;
        for (double v : {x.a, x.b, x.c, x.d, x.e, x.f}) t.push_back(number(v));
        j["text_matrix"] = std::move(t);
    } else {
        j["text_matrix"] = nullptr;
    }
    j["invisible"] = m.invisible;
    j["xobject"] = m.xobject ? Json(*m.xobject) : Json(nullptr);
    j["ctm"] = std::move(ctm);
    j["outline"] = std::move(outline);
    return j;
}

Json to_json(const MarkStats& s) {
    Json j;
    j["total_operations"] = s.total_operations;
    j["painted_objects"] = s.painted_objects;
    j["paths"] = s.paths;
    j["text_runs"] = s.text_runs;
    j["images"] = s.images;
    j["inline_images"] = s.inline_images;
    j["shadings"] = s.shadings;
    j["form_invocations"] = s.form_invocations;
    j["distinct_forms"] = s.distinct_forms;
    j["reused_forms"] = s.reused_forms;
    j["objects_in_forms"] = s.objects_in_forms;
    j["max_q_depth"] = s.max_q_depth;
    j["has_optional_content"] = s.has_optional_content;
    j["invisible_text_runs"] = s.invisible_text_runs;
    j["invisible_marks"] = s.invisible_marks;
    // Operator names are bytes of the file; JSON text must be UTF-8.
    Json unhandled = Json::array();
    for (const auto& name : s.unhandled_operators) unhandled.push_back(platform::lossy_utf8(name));
    j["unhandled_operators"] = std::move(unhandled);
    Json counts = Json::array();
    for (const auto& [name, n] : s.operator_counts) counts.push_back(Json::array({platform::lossy_utf8(name), n}));
    j["operator_counts"] = std::move(counts);
    j["too_many_marks"] = s.too_many_marks;
    return j;
}

Json to_json(const PageMarks& p) {
    Json objects = Json::array();
    for (const auto& m : p.objects) objects.push_back(to_json(m));
    Json j;
    j["objects"] = std::move(objects);
    j["stats"] = to_json(p.stats);
    return j;
}

// ---- Helpers ----

std::optional<std::string> form_content_bytes(const Object& form, std::size_t max_bytes) {
    // Gives nullopt for a non-stream or for data that cannot be decoded. A stream larger than
    // max_bytes is reported by a pdf::LimitError, which the caller has to handle.
    if (!form.is_stream()) return std::nullopt;
    auto data = form.decoded_data(max_bytes);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

std::string too_large_text(pdf::LimitError::Bound bound) {
    // Ties the wording to the constants: 32u << 20 is 33,554,432 bytes, the 32 MB of the text.
    // Changing a bound stops the build until the sentence below is changed with it.
    static_assert(kMaxContentBytes == 32u << 20 && kMaxPageOperations == 1'000'000 &&
                      kMaxContentValues == 1'000'000,
                  "the texts name the bounds");
    const std::string start = "This page's content is too large to edit: it holds more than ";
    switch (bound) {
    case pdf::LimitError::Bound::Bytes:
        return start + "32 MB once decoded.";
    case pdf::LimitError::Bound::Operations:
        return start + "1,000,000 operations, counting those inside forms each time they are painted.";
    case pdf::LimitError::Bound::Values:
        return start + "1,000,000 numbers, names and other values.";
    }
    return start;
}

namespace {

// Parsing draws on allowance.held, which is shared by the page and its forms, so many small
// streams together can reach the bound that one large stream would.
std::vector<Operation> parse_within(std::string_view bytes, ContentAllowance& allowance) {
    try {
        return pdf::parse_content(bytes, allowance.held);
    } catch (const pdf::LimitError& e) {
        throw app::CommandError(too_large_text(e.bound()));
    }
}

}  // namespace

// Returns nullopt when the form has no readable bytes, and then leaves the allowance as it was.
// Reaching a bound is different: it ends the whole command with a message for the user.
std::optional<std::vector<Operation>> read_form_bounded(const Object& form, ContentAllowance& allowance) {
    std::optional<std::string> bytes;
    try {
        bytes = form_content_bytes(form, allowance.bytes);
    } catch (const pdf::LimitError& e) {
        throw app::CommandError(too_large_text(e.bound()));
    }
    if (!bytes) return std::nullopt;
    // Charged before parsing, so the next stream gets what is left. The subtraction relies on
    // decoded_data never returning more than the allowance it was given.
    allowance.bytes -= bytes->size();
    return parse_within(*bytes, allowance);
}

// The page draws on the same allowance as its forms and is read first, so forms share what the
// page leaves over.
std::vector<Operation> read_page_bounded(const Object& page, ContentAllowance& allowance) {
    std::string bytes;
    try {
        bytes = pdf::page_content(page, allowance.bytes);
    } catch (const pdf::LimitError& e) {
        throw app::CommandError(too_large_text(e.bound()));
    }
    allowance.bytes -= bytes.size();
    return parse_within(bytes, allowance);
}

// Keeps every step-th point of each polygon plus its last one, so the ends stay in place. With
// step 3, a polygon of 8 points keeps indexes 0, 3, 6 and 7. The thinning is per polygon, so many
// short polygons shrink less than the step suggests.
std::vector<std::vector<Point>> thin_outlines(const std::vector<std::vector<Point>>& polygons, std::size_t step) {
    if (step < 1) step = 1;
    std::vector<std::vector<Point>> out;
    out.reserve(polygons.size());
    for (const auto& poly : polygons) {
        std::vector<Point> kept;
        for (std::size_t i = 0; i < poly.size(); ++i)
            if (i % step == 0 || i + 1 == poly.size()) kept.push_back(poly[i]);
        out.push_back(std::move(kept));
    }
    return out;
}

// Items written directly in the array are skipped, since they have no id to compare. A missing key
// or a value that is not an array gives an empty list.
std::vector<ObjectId> array_reference_ids(const Object& dictionary, std::string_view key) {
    std::vector<ObjectId> out;
    const Object array = dictionary.get(key);
    if (!array.is_array()) return out;
    for (const auto& item : array.items())
        if (item.is_reference()) out.push_back(item.id());
    return out;
}

namespace {

// The value under `key` of the page or of its nearest ancestor that has one
// satisfying `usable`, at most 8 ancestors up.
template <typename Usable>
Object inherited(const Object& page, std::string_view key, Usable usable) {
    Object node = page;
    // Step 0 is the page itself. A value that fails `usable` does not end the search, so a
    // malformed entry on the page still lets an ancestor supply one. The step bound also ends the
    // loop when Parent links form a circle.
    for (int step = 0; step <= 8 && node.is_dictionary(); ++step) {
        Object v = node.get(key);
        if (usable(v)) return v;
        node = node.get("Parent");
    }
    return Object();
}

}  // namespace

Object page_resources(const Object& page) {
    return inherited(page, "Resources", [](const Object& v) { return v.is_dictionary(); });
}

Object page_media_box(const Object& page) {
    // Only the shape is tested here: four items of any type pass. When neither the page nor an
    // ancestor has such an array, the fallback is 612 by 792 units, US Letter at 72 units to the
    // inch.
    Object box = inherited(page, "MediaBox", [](const Object& v) { return v.is_array() && v.size() == 4; });
    if (box.is_array()) return box.shallow_copy();
    return Object::array({Object::integer(0), Object::integer(0), Object::integer(612), Object::integer(792)});
}

// Reads the default configuration of the document's optional content. An empty result means
// nothing is hidden, and begin_marked_content then skips its lookup altogether.
std::unordered_set<ObjectId, pdf::ObjectIdHash> hidden_groups(const pdf::Document& d) {
    std::unordered_set<ObjectId, pdf::ObjectIdHash> hidden;
    const Object props = d.catalog().get("OCProperties");
    if (!props.is_dictionary()) return hidden;
    const Object config = props.get("D");
    if (!config.is_dictionary()) return hidden;
    // With a base state of OFF each group starts hidden, so the answer is the full OCGs list less
    // the ones named in ON. For groups 1, 2 and 3 with ON holding 2, the result is 1 and 3.
    // Otherwise groups start shown and the OFF list alone is the answer.
    if (config.get("BaseState").is_name("OFF")) {
        std::unordered_set<ObjectId, pdf::ObjectIdHash> on;
        for (const auto& id : array_reference_ids(config, "ON")) on.insert(id);
        for (const auto& id : array_reference_ids(props, "OCGs"))
            if (!on.count(id)) hidden.insert(id);
    } else {
        for (const auto& id : array_reference_ids(config, "OFF")) hidden.insert(id);
    }
    return hidden;
}

// ---- Forms ----

namespace {

// The object id listed under `name` in the resources' XObject dictionary; the
// entry must be a reference.
std::optional<ObjectId> xobject_reference(const Object& resources, std::string_view name) {
    // Resources may be a null object when neither the page nor its ancestors have any, so each
    // level is tested before it is looked into.
    if (!resources.is_dictionary()) return std::nullopt;
    const Object xobjects = resources.get("XObject");
    if (!xobjects.is_dictionary()) return std::nullopt;
    const Object entry = xobjects.get(name);
    if (!entry.is_reference()) return std::nullopt;
    return entry.id();
}

bool is_form(const Object& o) { return o.is_stream() && o.get("Subtype").is_name("Form"); }

// A form without its own Resources dictionary uses that of the stream painting it. The counting
// pass and the walk both go through here, so they resolve names inside a form by the same rule.
Object form_resources(const Object& form, const Object& invoking) {
    const Object own = form.get("Resources");
    if (own.is_dictionary()) return own;
    return invoking.is_dictionary() ? invoking : Object();
}

// A form's operations, parsed at most once per page walk; null when its
// content cannot be read or parsed.
std::shared_ptr<const std::vector<Operation>> form_operations(MarkCollector& c, ObjectId id, const Object& form) {
    // The empty entry goes in before parsing, so a form that fails is remembered as null and is
    // not tried again. It also means the allowance is charged once per form, however often the
    // form is painted.
    auto [it, fresh] = c.form_cache.try_emplace(id);
    if (!fresh) return it->second;
    try {
        // The result is a shared pointer so that a caller can keep the operations while it walks
        // them and nested forms add their own cache entries.
        if (auto ops = read_form_bounded(form, c.allowance))
            it->second = std::make_shared<const std::vector<Operation>>(std::move(*ops));
    } catch (const pdf::Error&) {
    }
    return it->second;
}

}  // namespace

// Counts the Do operations that name each form, by object id, across the page and the forms it
// reaches. These are places in the content, not paintings: if the page paints A twice and A paints
// B once, A counts 2 and B counts 1.
void count_form_uses(MarkCollector& c, const std::vector<Operation>& ops, const Object& resources, int level) {
    if (level > kMaxLevel - 1) return;
    for (const auto& op : ops) {
        if (op.op != "Do" || op.operands.empty() || !op.operands[0].is_name()) continue;
        auto id = xobject_reference(resources, platform::lossy_utf8(op.operands[0].name_value()));
        if (!id) continue;
        const Object form = c.document.object(*id);
        if (!is_form(form)) continue;
        // Descends on the first sight of a form and no later one. That keeps its inner operations
        // from being counted again, and it also ends the recursion for forms that refer to each
        // other in a circle.
        if (++c.form_uses[*id] != 1) continue;
        if (auto inner = form_operations(c, *id, form))
            count_form_uses(c, *inner, form_resources(form, resources), level + 1);
    }
}

// ---- The interpreter ----

namespace {

constexpr double kBig = std::numeric_limits<double>::max();

// The clips set one after another with nothing painted since the first:
// where the first one's path began, the q depth it was set at, the count of
// paintings then and the box of the last one.
struct ClipRun {
    std::size_t start = 0, depth = 0;
    std::uint64_t paintings = 0;
    double box[4] = {0, 0, 0, 0};
};

// What q saves and Q restores. Text state is held apart in TextState.
struct GraphicsState {
    Matrix ctm;
    double line_width = 1.0;
    double fill_alpha = 1.0;
    double stroke_alpha = 1.0;
    bool clipped = false;
    // Kept here so that Q drops a clip run begun inside the group it closes and brings back the
    // one in force before it.
    std::optional<ClipRun> clips;
};

// The operations that can put something on the page. picture_start depends on this list to know
// whether anything lies between a clip and its picture, or after the picture within the group.
bool paints(const std::string& o) {
    return o == "S" || o == "s" || o == "f" || o == "F" || o == "f*" || o == "B" || o == "B*" || o == "b" ||
           o == "b*" || o == "Do" || o == "sh" || o == "BI" || o == "Tj" || o == "TJ" || o == "'" || o == "\"";
}

struct TextState {
    Matrix tm, tlm;
    double font_size = 0, leading = 0, rise = 0, scale = 1.0;
    double char_spacing = 0, word_spacing = 0;
    std::string font;  // the resource name Tf set
    bool invisible = false;
};

struct Box {
    // Starts inside out, so the first point added sets all four sides. The sides mean nothing
    // until `any` is true, which callers check where points may be missing.
    double x0 = kBig, y0 = kBig, x1 = -kBig, y1 = -kBig;
    bool any = false;
    void add(const Point& p) {
        // One NaN or infinite point would spoil or stretch the whole box, so it is left out and
        // the remaining points still count.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        any = true;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// An image is painted into the unit square, which the current matrix places. All four corners are
// needed because the matrix may rotate or skew. For 200 0 0 100 50 60 the box runs from (50, 60)
// to (250, 160).
Box unit_square_box(const Matrix& m) {
    Box b;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) b.add(apply(m, x, y));
    return b;
}

double num(const Object& o, double fallback) { return o.number_value().value_or(fallback); }

// Interprets one content stream, updating graphics, text, path and marked-content state one
// operation at a time and adding marks to the shared collector. It holds ops by reference, so the
// caller has to keep them alive until run() returns. Use one Walk per stream: pos_ and the
// operation ranges in its marks index that stream.
class Walk {
public:
    Walk(MarkCollector& c, const std::vector<Operation>& ops, const Object& resources,
         const std::optional<FormContext>& form, const Matrix& ctm, int level)
        : c_(c), ops_(ops), resources_(resources), widths_(resources), form_(form), level_(level) {
        gs_.ctm = ctm;
    }

    void run() {
        // Has to come before the loop, because show_text reads last_of_run_ at its own position
        // and the flag depends on operations that come later.
        mark_run_ends();
        for (pos_ = 0; pos_ < ops_.size(); ++pos_) step(ops_[pos_]);
    }

private:
    void mark_run_ends() {
        // A run is a series of text operations on one line with no repositioning between them; its
        // last operation alone keeps the flag. For Tj Tj ' Tj ET the flags are false, true, false,
        // true.
        last_of_run_.assign(ops_.size(), false);
        bool open = false;
        std::size_t previous = 0;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const std::string& o = ops_[i].op;
            if (o == "Tj" || o == "TJ") {
                // This operation continues the run, so the one before it is no longer the last.
                if (open) last_of_run_[previous] = false;
                last_of_run_[i] = true;
                previous = i;
                open = true;
            } else if (o == "'" || o == "\"") {
                // These move to a new line before showing, so the previous operation keeps its
                // flag as the end of its own run.
                last_of_run_[i] = true;
                previous = i;
                open = true;
            } else if (o == "Tm" || o == "Td" || o == "TD" || o == "T*" || o == "BT" || o == "ET") {
                open = false;
            }
        }
    }

    bool hidden_content() const { return hidden_depth_ > 0; }

    void step(const Operation& op) {
        // The total covers the page's own stream, while `interpreted` on the next line also grows
        // inside forms.
        if (!form_) ++c_.stats.total_operations;
        // Counted for each painting of a form, not once per form. A short form that paints others
        // many times over could otherwise multiply into endless work although its bytes and values
        // are within bounds.
        if (++c_.interpreted > kMaxPageOperations)
            throw app::CommandError(too_large_text(pdf::LimitError::Bound::Operations));
        ++c_.operator_counts[op.op];
        interpret(op);
        // Counted after the operation: a picture's own clip is read at its Do.
        if (paints(op.op)) ++paintings_;
    }

    void interpret(const Operation& op) {
        const std::string& o = op.op;
        const auto& a = op.operands;
        switch (o.size()) {
        case 1:
            switch (o[0]) {
            case 'q':
                stack_.push_back(gs_);
                // The depth is that of this stream's own stack. A form starts again at zero, so
                // the statistic is the deepest single stream, not the sum along nested forms.
                c_.stats.max_q_depth = std::max<std::uint64_t>(c_.stats.max_q_depth, stack_.size());
                return;
            case 'Q':
                // A Q without a matching q is ignored and the state stays as it is.
                if (!stack_.empty()) {
                    gs_ = stack_.back();
                    stack_.pop_back();
                }
                return;
            case 'w':
                if (!a.empty() && a[0].is_number()) gs_.line_width = *a[0].number_value();
                return;
            case 'm':
                path_op();
                if (auto p = numbers(a, 2)) {
                    // current_ and start_ stay in the coordinates of the operands, because later
                    // curves need them that way. subpaths_ holds points already transformed, so a
                    // later cm does not move what is already drawn.
                    current_ = start_ = {(*p)[0], (*p)[1]};
                    subpaths_.push_back({apply(gs_.ctm, (*p)[0], (*p)[1])});
                }
                return;
            case 'l':
                path_op();
                if (auto p = numbers(a, 2)) {
                    current_ = {(*p)[0], (*p)[1]};
                    line_to(apply(gs_.ctm, (*p)[0], (*p)[1]));
                }
                return;
            case 'c':
                path_op();
                if (auto p = numbers(a, 6)) curve_to((*p)[0], (*p)[1], (*p)[2], (*p)[3], (*p)[4], (*p)[5]);
                return;
            case 'v':
                path_op();
                // The current point doubles as the first control point.
                if (auto p = numbers(a, 4)) curve_to(current_.x, current_.y, (*p)[0], (*p)[1], (*p)[2], (*p)[3]);
                return;
            case 'y':
                path_op();
                // The end point doubles as the second control point.
                if (auto p = numbers(a, 4)) curve_to((*p)[0], (*p)[1], (*p)[2], (*p)[3], (*p)[2], (*p)[3]);
                return;
            case 'h':
                line_to(apply(gs_.ctm, start_.x, start_.y));
                current_ = start_;
                return;
            case 'W':
                clip_pending_ = true;
                return;
            case 'S':
                paint(false, true);
                return;
            case 's':
                step_h();
                paint(false, true);
                return;
            case 'f':
            case 'F':
                paint(true, false);
                return;
            case 'B':
                paint(true, true);
                return;
            case 'b':
                step_h();
                paint(true, true);
                return;
            case 'n':
                end_path();
                return;
            case '\'':
                next_line();
                show_text(a);
                return;
            case '"':
                next_line();
                show_text(a);
                return;
            case 'd': case 'g': case 'G': case 'i': case 'j': case 'J': case 'k': case 'K': case 'M':
                return;
            }
            break;
        case 2:
            if (o == "cm") {
                // The new matrix goes first, so it acts on coordinates before the matrix already
                // in force.
                if (auto m = matrix_from_operands(a)) gs_.ctm = multiply(*m, gs_.ctm);
                return;
            }
            if (o == "gs") {
                if (!a.empty() && a[0].is_name()) ext_g_state(a[0].name_value());
                return;
            }
            if (o == "re") {
                path_op();
                if (auto p = numbers(a, 4)) {
                    const double x = (*p)[0], y = (*p)[1], w = (*p)[2], h = (*p)[3];
                    // The first corner is repeated at the end to close the outline, so a rectangle
                    // has five points.
                    subpaths_.push_back({apply(gs_.ctm, x, y), apply(gs_.ctm, x + w, y), apply(gs_.ctm, x + w, y + h),
                                         apply(gs_.ctm, x, y + h), apply(gs_.ctm, x, y)});
                    current_ = start_ = {x, y};
                }
                return;
            }
            if (o == "W*") {
                clip_pending_ = true;
                return;
            }
            if (o == "f*") return paint(true, false);
            if (o == "B*") return paint(true, true);
            if (o == "b*") {
                step_h();
                return paint(true, true);
            }
            if (o == "BT") {
                ts_ = TextState{};
                return;
            }
            if (o == "Tf") {
                if (!a.empty() && a[0].is_name()) ts_.font = a[0].name_value();
                if (a.size() >= 2 && a[1].is_number()) ts_.font_size = *a[1].number_value();
                return;
            }
            if (o == "Tc" || o == "Tw") {
                if (!a.empty() && a[0].is_number()) (o == "Tc" ? ts_.char_spacing : ts_.word_spacing) = *a[0].number_value();
                return;
            }
            if (o == "TL") {
                if (!a.empty() && a[0].is_number()) ts_.leading = *a[0].number_value();
                return;
            }
            if (o == "Ts") {
                if (!a.empty() && a[0].is_number()) ts_.rise = *a[0].number_value();
                return;
            }
            if (o == "Tz") {
                ts_.scale = (!a.empty() && a[0].is_number()) ? *a[0].number_value() / 100.0 : 1.0;
                return;
            }
            if (o == "Tr") {
                if (!a.empty() && a[0].is_number()) {
                    const double v = *a[0].number_value();
                    // Converting a double outside the range of long long is undefined, so NaN and
                    // huge values are settled before the cast. The limit of 9.2e18 lies just under
                    // the largest long long, about 9.223e18.
                    long long mode = std::isnan(v) ? 0
                                     : v >= 9.2e18 ? std::numeric_limits<long long>::max()
                                     : v <= -9.2e18 ? std::numeric_limits<long long>::min()
                                                    : static_cast<long long>(v);
                    // Modes 3 and 7 paint no glyphs; 7 also adds them to the clip. Masking out bit
                    // 4 turns 7 into 3, so one comparison covers both.
                    ts_.invisible = (mode & ~4LL) == 3;
                } else {
                    ts_.invisible = false;
                }
                return;
            }
            if (o == "Tm") {
                if (auto m = matrix_from_operands(a)) ts_.tm = ts_.tlm = *m;
                return;
            }
            if (o == "Td" || o == "TD") {
                if (auto p = numbers(a, 2)) {
                    // TD also sets the leading for later lines. After 0 -14 TD the leading is 14,
                    // and next_line then moves by -14 again.
                    if (o == "TD") ts_.leading = -(*p)[1];
                    // The offset is measured from the start of the current line, not from where
                    // the last text ended, so it is applied to tlm and tm is then reset to it.
                    ts_.tlm = multiply(Matrix{1, 0, 0, 1, (*p)[0], (*p)[1]}, ts_.tlm);
                    ts_.tm = ts_.tlm;
                }
                return;
            }
            if (o == "T*") return next_line();
            if (o == "Tj" || o == "TJ") return show_text(a);
            if (o == "Do") {
                if (a.empty() || !a[0].is_name()) return;
                // Tested before the name is resolved, so a hidden form is not entered and counts
                // as one invisible mark whatever it holds.
                if (hidden_single()) {
                    ++c_.stats.invisible_marks;
                    return;
                }
                return paint_xobject(platform::lossy_utf8(a[0].name_value()));
            }
            if (o == "BI") return inline_image();
            if (o == "sh") {
                if (hidden_single()) {
                    ++c_.stats.invisible_marks;
                } else {
                    // The area a shading covers is not worked out here. NaN marks the box as
                    // unknown, and the mark is still listed with its position.
                    const double nan = std::numeric_limits<double>::quiet_NaN();
                    Box b;
                    b.x0 = b.y0 = b.x1 = b.y1 = nan;
                    push_mark("shading", b, pos_, pos_, std::nullopt, false);
                }
                ++c_.stats.shadings;
                return;
            }
            // Known operators that do not affect the marks. They return here so that they are not
            // reported as unhandled.
            if (o == "ET" || o == "MP" || o == "DP" || o == "rg" || o == "RG" || o == "cs" || o == "CS" ||
                o == "sc" || o == "SC" || o == "ri" || o == "Tc" || o == "Tw" || o == "d0" || o == "d1" ||
                o == "BX" || o == "EX")
                return;
            break;
        case 3:
            if (o == "BMC") {
                // Pushed although it hides nothing, so that the matching EMC removes this entry
                // and not an outer one.
                marked_.push_back(false);
                return;
            }
            if (o == "BDC") return begin_marked_content(a);
            if (o == "EMC") {
                // An EMC without an opening is ignored. hidden_depth_ equals the number of true
                // entries in marked_, so it may drop only when the entry being removed is one of
                // them.
                if (!marked_.empty()) {
                    if (marked_.back()) --hidden_depth_;
                    marked_.pop_back();
                }
                return;
            }
            if (o == "scn" || o == "SCN") return;
            break;
        }
        // Reached by breaking out of the switch, and by names longer than three characters. A
        // newly supported operator has to return before this point or it will be listed as
        // unhandled.
        c_.unhandled.insert(o);
    }

    // Reads the first n operands, where n is at most 6, the size of the array; unused places stay
    // 0. One operand that is not a number rejects the whole set, so an operator is applied in full
    // or not at all.
    static std::optional<std::array<double, 6>> numbers(const std::vector<Object>& a, std::size_t n) {
        if (a.size() < n) return std::nullopt;
        std::array<double, 6> v{};
        for (std::size_t i = 0; i < n; ++i) {
            auto x = a[i].number_value();
            if (!x) return std::nullopt;
            v[i] = *x;
        }
        return v;
    }

    // Records the first path construction operation, so that a mark's range covers the building of
    // the path as well as the painting of it.
    void path_op() {
        if (!path_start_) path_start_ = pos_;
    }
    // Starts a subpath when none exists, so content that draws a line without a prior m does not
    // reach back() on an empty vector.
    void line_to(const Point& p) {
        if (subpaths_.empty()) subpaths_.emplace_back();
        subpaths_.back().push_back(p);
    }
    void step_h() {
        line_to(apply(gs_.ctm, start_.x, start_.y));
        current_ = start_;
    }
    // Replaces the curve with eight straight pieces at t = 1/8 to 1. The start point is already in
    // the subpath and is not added again. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
    // The box is taken from these samples, so it may fall slightly short of the true curve.
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
        const double x0 = current_.x, y0 = current_.y;
        for (int i = 1; i <= 8; ++i) {
            const double t = i * 0.125, s = 1 - t;
            const double x = s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3;
            const double y = s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3;
            line_to(apply(gs_.ctm, x, y));
        }
        current_ = {x3, y3};
    }
    // Ends a path without painting it. The pending flag is cleared here because W applies to the
    // path being ended, not to the next one.
    void end_path() {
        if (clip_pending_) {
            gs_.clipped = true;
            note_clip();
        }
        subpaths_.clear();
        path_start_.reset();
        clip_pending_ = false;
    }

    // A clip ended by `n`: it begins a run of clips, or adds to the one in
    // force when nothing was painted since that run began.
    void note_clip() {
        Box b;
        for (const auto& sp : subpaths_)
            for (const auto& p : sp) b.add(p);
        const std::size_t start = path_start_.value_or(pos_);
        // An unequal count means something was painted since the run began, so the old run can no
        // longer belong to a coming picture and a new one starts here.
        if (!gs_.clips || gs_.clips->paintings != paintings_) gs_.clips = ClipRun{start, stack_.size(), paintings_};
        gs_.clips->depth = std::min(gs_.clips->depth, stack_.size());
        // Each clip overwrites the box, so the overlap test in picture_start sees the latest clip,
        // while `start` stays at the first.
        if (b.any) {
            gs_.clips->box[0] = b.x0;
            gs_.clips->box[1] = b.y0;
            gs_.clips->box[2] = b.x1;
            gs_.clips->box[3] = b.y1;
        } else {
            gs_.clips->box[0] = gs_.clips->box[1] = gs_.clips->box[2] = gs_.clips->box[3] = 0;
        }
    }

    // Where a picture's operations begin: at the clip that belongs to it, when
    // one does, so that moving or repeating the picture takes its clip along.
    // A clip belongs to the picture when it is set in the picture's own q
    // group (or one holding it) right before it, nothing painted in between,
    // nothing painted after the picture until that group ends (or the stream
    // does), and it overlaps the picture.
    std::size_t picture_start(const Box& picture) const {
        // gs_.clips outlives a painting, so the count is what shows whether the run still stands
        // directly before this picture.
        if (!gs_.clips || gs_.clips->paintings != paintings_) return pos_;
        const ClipRun& run = *gs_.clips;
        const bool overlaps = run.box[0] < picture.x1 && picture.x0 < run.box[2] && run.box[1] < picture.y1 &&
                              picture.y0 < run.box[3];
        if (!overlaps) return pos_;
        // Looks ahead to the end of the group that holds the clip. In q re W n Do Q the run starts
        // at index 1 with depth 1. From the Do at index 4, the Q brings the depth to 0, below 1,
        // so the search stops and the picture's range begins at 1.
        std::size_t depth = stack_.size();
        for (std::size_t k = pos_ + 1; k < ops_.size(); ++k) {
            const std::string& o = ops_[k].op;
            if (o == "q") {
                ++depth;
            } else if (o == "Q") {
                if (depth == 0) continue;
                if (--depth < run.depth) break;
            } else if (paints(o)) {
                // Something painted later in the group relies on the same clip, so the picture
                // cannot take it along.
                return pos_;
            }
        }
        return run.start;
    }

    void paint(bool fill, bool stroke) {
        if (clip_pending_) gs_.clipped = true;
        // Either half of a fill-and-stroke is enough: with a fill alpha of 0 and a stroke alpha of
        // 1 the path still counts as visible. Hidden optional content overrides both.
        const bool visible =
            ((fill && gs_.fill_alpha > 0) || (stroke && gs_.stroke_alpha > 0)) && !hidden_content();
        std::size_t points = 0;
        for (const auto& s : subpaths_) points += s.size();
        // A paint operator without any path points makes no mark and is not counted as invisible
        // either.
        if (points > 0) {
            if (!visible) {
                ++c_.stats.invisible_marks;
            } else {
                Box b;
                for (const auto& s : subpaths_)
                    for (const auto& p : s) b.add(p);
                if (stroke && b.any) {
                    const Matrix& m = gs_.ctm;
                    // Half the line width lies outside the path. The matrix may scale its axes
                    // differently, so the mean of both lengths is used: scales 2 and 3 with a
                    // width of 4 give 2.5 * 4 / 2 = 5 units on each side. This is an estimate when
                    // the two scales differ.
                    const double grow =
                        std::abs((std::sqrt(m.a * m.a + m.b * m.b) + std::sqrt(m.c * m.c + m.d * m.d)) / 2) *
                        gs_.line_width / 2;
                    // An infinite or NaN growth would spoil a good box, so the box of the bare
                    // path is kept instead.
                    if (std::isfinite(grow)) {
                        b.x0 -= grow;
                        b.y0 -= grow;
                        b.x1 += grow;
                        b.y1 += grow;
                    }
                }
                std::vector<std::vector<Point>> outline;
                for (auto& s : subpaths_)
                    if (!s.empty()) outline.push_back(std::move(s));
                // Once the page's outlines hold kOutlinePoints, later ones keep
                // only a sketch, so a page of long curves painted many times
                // over does not answer hundreds of megabytes.
                const std::size_t most = c_.outline_points < kOutlinePoints ? 1000 : 16;
                // Rounds the step up: 2500 points with a limit of 1000 give (2500 + 999) / 1000 =
                // 3, so about every third point stays.
                if (points > most) outline = thin_outlines(outline, (points + most - 1) / most);
                // Uses the same condition as add(), so points of marks that will be dropped do not
                // use up the budget. The count is taken after thinning, as that is what is held in
                // memory.
                if (c_.marks.size() <= kMarkLimit)
                    for (const auto& poly : outline) c_.outline_points += poly.size();
                PageMark m = base_mark("path", b, path_start_.value_or(pos_), pos_);
                m.filled = fill;
                m.outline = std::move(outline);
                add(std::move(m));
                ++c_.stats.paths;
            }
        }
        // Done for invisible and empty paths too, so their points do not leak into the next path.
        subpaths_.clear();
        path_start_.reset();
        clip_pending_ = false;
    }

    // The test for whatever is painted with the fill alpha alone: text, images, shadings and Do.
    // Paths have their own test in paint(), since they may also be stroked.
    bool hidden_single() const { return hidden_content() || gs_.fill_alpha <= 0; }

    void next_line() {
        ts_.tlm = multiply(Matrix{1, 0, 0, 1, 0, -ts_.leading}, ts_.tlm);
        ts_.tm = ts_.tlm;
    }

    void show_text(const std::vector<Object>& a) {
        // Invisible text is counted and listed as such, so that an OCR layer
        // can be selected and deleted.
        const bool invisible = ts_.invisible;
        if (invisible) {
            ++c_.stats.invisible_text_runs;
        } else if (hidden_single()) {
            ++c_.stats.invisible_marks;
            return;
        }
        // Counts string bytes before any layout, both in direct strings and inside a TJ array, so
        // an operation with nothing to show returns early.
        std::size_t bytes = 0;
        for (const auto& o : a) {
            if (o.is_string()) {
                bytes += o.string_bytes().size();
            } else if (o.is_array()) {
                for (const auto& e : o.items())
                    if (e.is_string()) bytes += e.string_bytes().size();
            }
        }
        // Written as a negated comparison so that a NaN font size is refused as well.
        if (bytes == 0 || !(ts_.font_size > 0)) return;
        // The run's extent along its line by its font's widths (half an em a
        // byte when they are not known), down the column for a vertical font;
        // the text position then moves on as far, so the next run's box
        // starts where this one ended.
        const double size = ts_.font_size;
        const bool vertical = widths_.vertical(ts_.font);
        const double step = vertical ? 1.0 : ts_.scale;
        // `at` is the pen position along the line, and lo and hi are the furthest it reached
        // either way. Both begin at 0, so the box includes the starting point. Negative advances,
        // as in vertical text, extend lo.
        double at = 0, lo = 0, hi = 0;
        auto show = [&](const Object& o) {
            if (o.is_string()) {
                const std::string text = o.string_bytes();
                if (!widths_.codes(ts_.font, text, codes_)) {
                    codes_.clear();
                    // Without usable widths each byte counts as one code, and byte 32 is the one
                    // that receives word spacing.
                    for (std::size_t k = 0; k < text.size(); ++k)
                        codes_.push_back({k, 1, vertical ? -0.5 : 0.5, static_cast<unsigned char>(text[k]) == 32});
                }
                for (const auto& c : codes_) {
                    // A single broken width is replaced on its own, so the remaining codes keep
                    // their real widths.
                    const double advance = std::isfinite(c.advance) ? c.advance : (vertical ? -0.5 : 0.5);
                    at += (advance * size + ts_.char_spacing + (c.word ? ts_.word_spacing : 0)) * step;
                    lo = std::min(lo, at);
                    hi = std::max(hi, at);
                }
            } else if (auto n = o.number_value(); n && std::isfinite(*n)) {
                // Numbers in a TJ array are thousandths of an em and pull the pen back when
                // positive. At size 12 and full scale, 500 moves it back by 6. lo and hi are
                // updated only by codes, so a trailing adjustment does not widen the box.
                at -= *n / 1000 * size * step;
            }
        };
        for (const auto& o : a) {
            if (o.is_array()) {
                for (const auto& e : o.items()) show(e);
            } else {
                show(o);
            }
        }
        // Taken before the text matrix moves on, so it places the start of this operation's text.
        const Matrix m = multiply(ts_.tm, gs_.ctm);
        Box b;
        if (vertical) {
            for (auto [x, y] : {std::pair{-0.5 * size, lo}, {0.5 * size, lo}, {0.5 * size, hi}, {-0.5 * size, hi}})
                b.add(apply(m, x, y));
        } else {
            // The height is estimated from the font size, not from the glyphs. At size 12 without
            // rise the box reaches from -3 to 9 around the baseline.
            const double bottom = ts_.rise - 0.25 * size, top = ts_.rise + 0.75 * size;
            for (auto [x, y] : {std::pair{lo, bottom}, {hi, bottom}, {hi, top}, {lo, top}}) b.add(apply(m, x, y));
        }
        // Comes before the check for an empty box, so later text still starts in the right place
        // when this one makes no mark. A position that is not finite would ruin the text matrix
        // for the rest of the line, so it is not applied.
        if (std::isfinite(at))
            ts_.tm = multiply(vertical ? Matrix{1, 0, 0, 1, 0, at} : Matrix{1, 0, 0, 1, at, 0}, ts_.tm);
        if (!b.any) return;
        push_mark("text", b, pos_, pos_, last_of_run_[pos_] ? std::optional<Matrix>(m) : std::nullopt, invisible);
        if (!invisible) ++c_.stats.text_runs;
    }

    void inline_image() {
        if (hidden_single()) {
            ++c_.stats.invisible_marks;
        } else {
            Box b = unit_square_box(gs_.ctm);
            if (b.any) push_mark("image", b, pos_, pos_, std::nullopt, false);
        }
        ++c_.stats.images;
        ++c_.stats.inline_images;
    }

    void paint_xobject(const std::string& name) {
        auto id = xobject_reference(resources_, name);
        if (!id) return;
        const Object x = c_.document.object(*id);
        if (!x.is_stream()) return;
        const Object subtype = x.get("Subtype");
        if (!subtype.is_name()) return;
        if (subtype.is_name("Form")) {
            ++c_.stats.form_invocations;
            ++c_.form_names[name];
            // The depth limit comes after the two counters above, so an invocation that is not
            // entered is still counted. A form's marks are missing from the list in that case.
            if (level_ > kMaxLevel - 1) return;
            // A form that paints itself, directly or through others, is not
            // entered again.
            if (std::find(c_.form_stack.begin(), c_.form_stack.end(), *id) != c_.form_stack.end()) return;
            // Stays at its default when the form has no Matrix, or one without six numbers.
            Matrix placement;
            const Object matrix = x.get("Matrix");
            if (matrix.is_array())
                if (auto m = matrix_from_operands(matrix.items())) placement = *m;
            const Object resources = form_resources(x, resources_);
            // This pointer keeps the operations alive while the nested Walk refers to them.
            auto ops = form_operations(c_, *id, x);
            if (!ops) return;
            auto uses = c_.form_uses.find(*id);
            // Two or more uses mean that an edit to this form's stream would show in more than one
            // place; the marks inside carry that as `shared`.
            FormContext context{name, *id, uses != c_.form_uses.end() && uses->second >= 2};
            // The push and pop enclose the nested walk, so the stack lists the forms being painted
            // right now. A form that is painted twice in a row is therefore entered both times.
            c_.form_stack.push_back(*id);
            // The form's own matrix applies first and the current one second, so marks inside
            // nested forms still come out in the page's coordinates.
            Walk(c_, *ops, resources, context, multiply(placement, gs_.ctm), level_ + 1).run();
            c_.form_stack.pop_back();
        } else if (subtype.is_name("Image")) {
            Box b = unit_square_box(gs_.ctm);
            if (b.any) {
                // The range may begin at an earlier clip, but it ends at the Do itself.
                PageMark m = base_mark("image", b, picture_start(b), pos_);
                m.xobject = name;
                add(std::move(m));
            }
            ++c_.stats.images;
        }
    }

    void ext_g_state(const std::string& name) {
        if (!resources_.is_dictionary()) return;
        const Object states = resources_.get("ExtGState");
        if (!states.is_dictionary()) return;
        const Object s = states.get(name);
        if (!s.is_dictionary()) return;
        // An entry the dictionary lacks, or one that is not a number, leaves the earlier value in
        // force.
        gs_.line_width = num(s.get("LW"), gs_.line_width);
        gs_.fill_alpha = num(s.get("ca"), gs_.fill_alpha);
        gs_.stroke_alpha = num(s.get("CA"), gs_.stroke_alpha);
    }

    void begin_marked_content(const std::vector<Object>& a) {
        bool hidden = false;
        // Content is hidden when the group it names is in hidden_groups. The group is found from a
        // direct reference or from a name in the Properties resources; if neither leads to an id,
        // the content stays visible.
        if (!a.empty() && a[0].is_name("OC")) {
            c_.stats.has_optional_content = true;
            if (a.size() >= 2 && !c_.hidden_groups.empty()) {
                std::optional<ObjectId> group;
                if (a[1].is_reference()) {
                    group = a[1].id();
                } else if (a[1].is_name() && resources_.is_dictionary()) {
                    const Object props = resources_.get("Properties");
                    if (props.is_dictionary()) {
                        const Object entry = props.get(a[1].name_value());
                        if (entry.is_reference()) group = entry.id();
                    }
                }
                hidden = group && c_.hidden_groups.count(*group);
            }
        }
        // Pushed whatever the outcome, to keep one entry per opening for EMC to remove.
        marked_.push_back(hidden);
        if (hidden) ++hidden_depth_;
    }

    PageMark base_mark(const char* kind, const Box& b, std::size_t start, std::size_t end) const {
        PageMark m;
        m.kind = kind;
        m.bbox[0] = b.x0;
        m.bbox[1] = b.y0;
        m.bbox[2] = b.x1;
        m.bbox[3] = b.y1;
        m.op_start = start;
        m.op_end = end;
        // Inside a form, op_start and op_end index the form's operations, so stream_id is needed
        // to tell which stream they refer to. Marks of the page itself leave these fields unset.
        if (form_) {
            m.in_form = form_->name;
            m.stream_id = form_->id;
            m.shared = form_->shared;
        }
        m.clipped = gs_.clipped;
        m.ctm = gs_.ctm;
        return m;
    }

    void push_mark(const char* kind, const Box& b, std::size_t start, std::size_t end,
                   std::optional<Matrix> text_matrix, bool invisible) {
        PageMark m = base_mark(kind, b, start, end);
        m.text_matrix = text_matrix;
        m.invisible = invisible;
        add(std::move(m));
    }

    // Past the limit marks are only counted, so a page of millions of marks
    // does not hold them all in memory.
    void add(PageMark m) {
        if (form_) ++c_.stats.objects_in_forms;
        // Counted even when the mark is dropped, so the statistics stay complete.
        ++c_.marks_made;
        // The comparison lets one mark past the limit be stored. The page reader decides by
        // marks_made, and discards the list once that is above the limit.
        if (c_.marks.size() <= kMarkLimit) c_.marks.push_back(std::move(m));
    }

    MarkCollector& c_;
    const std::vector<Operation>& ops_;
    Object resources_;
    FontWidths widths_;
    // Scratch space for show_text, kept as a member so its memory is reused from one string to the
    // next.
    std::vector<FontWidths::ShownCode> codes_;
    std::optional<FormContext> form_;
    int level_;

    GraphicsState gs_;
    std::vector<GraphicsState> stack_;
    bool clip_pending_ = false;
    // The painting operations met so far in this stream.
    std::uint64_t paintings_ = 0;
    std::vector<std::vector<Point>> subpaths_;
    Point current_, start_;
    std::optional<std::size_t> path_start_;
    TextState ts_;
    std::vector<bool> marked_;
    std::size_t hidden_depth_ = 0;
    std::vector<bool> last_of_run_;
    std::size_t pos_ = 0;
};

}  // namespace

void collect_page_marks(MarkCollector& c, const std::vector<Operation>& ops, const Object& resources,
                        const std::optional<FormContext>& form, const Matrix& ctm, int level) {
    Walk(c, ops, resources, form, ctm, level).run();
}

// ---- The page reader ----

namespace {

// Byte order: std::string compares as unsigned bytes through char_traits<char>
// only on platforms where char is unsigned, so compare explicitly.
bool bytes_less(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

PageMarks read_page_marks_body(const pdf::Document& d, const Object& page) {
    MarkCollector c(d);
    std::vector<Operation> ops;
    try {
        // Only the page's own stream is read here. A form that cannot be parsed is skipped by
        // form_operations and does not fail the page.
        ops = read_page_bounded(page, c.allowance);
    } catch (const pdf::Error& e) {
        throw app::CommandError(std::string("Could not read page content: ") + e.what());
    }
    const Object resources = page_resources(page);
    c.hidden_groups = hidden_groups(d);
    // This pass also fills the form cache, so the walk below finds those forms already parsed.
    count_form_uses(c, ops, resources, 0);
    collect_page_marks(c, ops, resources, std::nullopt, Matrix{}, 0);

    MarkStats& s = c.stats;
    // Taken from the counter and not from the size of the list, which stops growing past the
    // limit.
    s.painted_objects = c.marks_made;
    std::vector<std::string> unhandled(c.unhandled.begin(), c.unhandled.end());
    std::sort(unhandled.begin(), unhandled.end(), bytes_less);
    s.unhandled_operators = std::move(unhandled);
    s.distinct_forms = c.form_names.size();
    // Counted by resource name as the walk met them, unlike form_uses, which goes by object id.
    // Two names for one form therefore count as two distinct forms here.
    for (const auto& [name, uses] : c.form_names)
        if (uses >= 2) s.reused_forms.push_back(name);
    std::sort(s.reused_forms.begin(), s.reused_forms.end(), bytes_less);
    s.operator_counts.assign(c.operator_counts.begin(), c.operator_counts.end());
    // The most frequent operator comes first, and equal counts fall back to the name, so the order
    // is the same on every run.
    std::sort(s.operator_counts.begin(), s.operator_counts.end(), [](const auto& x, const auto& y) {
        if (x.second != y.second) return x.second > y.second;
        return bytes_less(x.first, y.first);
    });

    PageMarks result;
    // Past the limit the object list stays empty instead of being cut short, so a partial list is
    // not mistaken for the whole page. The flag tells the reader why, and the statistics are still
    // returned.
    if (c.marks_made <= kMarkLimit) {
        result.objects = std::move(c.marks);
    } else {
        s.too_many_marks = true;
    }
    result.stats = std::move(s);
    return result;
}

}  // namespace vellumo::marks
