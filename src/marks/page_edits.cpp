/*
 * Rewrites the content of a page, or of one form it paints, so that single marks are deleted,
 * moved or repeated. Edits arrive as JSON records and name operations by their index in the
 * content as it was read. `apply_page_edits` checks them, works out the matrices and text states
 * they need, gathers a plan per operation and then writes the content out again in one pass. Text
 * is the hard part: each run starts where the one before it ended, so the code replays lines
 * invisibly or writes TJ numbers to keep the neighbours in place. Storing comes last, after every
 * check.
 */
#include "marks/page_edits.hpp"

#include "app/args.hpp"
#include "marks/text_advance.hpp"

#include <zlib.h>

#include <charconv>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vellumo::marks {

using app::CommandError;
using app::Json;

// ---- Reading ----

namespace {

// The record readers throw std::invalid_argument, not the CommandError used when edits are
// applied, so a caller has to handle both kinds.
[[noreturn]] void refuse(const std::string& text) { throw std::invalid_argument(text); }

const Json& field(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) refuse(std::string("missing field `") + key + "`");
    return *it;
}

// A whole number that is not negative may be held as signed or unsigned, and both pass. -1 is
// refused, and so is 5.0, which is held as a floating-point number.
std::uint64_t index_field(const Json& record, const char* key) {
    const Json& v = field(record, key);
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0))
        refuse("invalid type: " + app::Args::describe_found(v) + ", expected u64 for `" + key + "`");
    return v.get<std::uint64_t>();
}

// Whole numbers pass too and are widened, so a shift written as 3 reads as 3.0.
double number_of(const Json& v, const char* key) {
    if (!v.is_number()) refuse("invalid type: " + app::Args::describe_found(v) + ", expected f64 for `" + key + "`");
    return v.get<double>();
}

Matrix matrix_of(const Json& v, const char* key) {
    if (!v.is_array()) refuse("invalid type: " + app::Args::describe_found(v) + ", expected an array of length 6");
    if (v.size() != 6) refuse("invalid length " + std::to_string(v.size()) + ", expected an array of length 6");
    double x[6];
    for (std::size_t i = 0; i < 6; ++i) x[i] = number_of(v[i], key);
    return Matrix{x[0], x[1], x[2], x[3], x[4], x[5]};
}

}  // namespace

// One bad record fails the whole list, so no caller ever gets part of the edits. Fields a kind
// does not use are not looked at: a `delete` reads `op_end` alone and ignores a stray `matrix`.
std::vector<PageEdit> read_page_edits(const Json& edits) {
    if (!edits.is_array()) refuse("invalid type: " + app::Args::describe_found(edits) + ", expected a sequence");
    std::vector<PageEdit> out;
    out.reserve(edits.size());
    for (const Json& record : edits) {
        if (!record.is_object())
            refuse("invalid type: " + app::Args::describe_found(record) + ", expected internally tagged enum PageEdit");
        auto kind = record.find("kind");
        if (kind == record.end()) refuse("missing field `kind`");
        if (!kind->is_string())
            refuse("invalid type: " + app::Args::describe_found(*kind) + ", expected variant identifier");
        const std::string k = kind->get<std::string>();
        PageEdit e;
        if (k == "delete") {
            e.kind = PageEdit::Kind::Delete;
            e.op_end = index_field(record, "op_end");
        } else if (k == "transform" || k == "duplicate") {
            e.kind = k == "transform" ? PageEdit::Kind::Transform : PageEdit::Kind::Duplicate;
            e.op_start = index_field(record, "op_start");
            e.op_end = index_field(record, "op_end");
            e.matrix = matrix_of(field(record, "matrix"), "matrix");
            // An absent or null `ctm` leaves the field empty, and the edit's matrix is later
            // written as it was given instead of being converted from page space.
            auto ctm = record.find("ctm");
            if (ctm != record.end() && !ctm->is_null()) e.ctm = matrix_of(*ctm, "ctm");
        } else if (k == "movetext" || k == "copytext") {
            e.kind = k == "movetext" ? PageEdit::Kind::MoveText : PageEdit::Kind::CopyText;
            e.op_end = index_field(record, "op_end");
            e.dx = number_of(field(record, "dx"), "dx");
            e.dy = number_of(field(record, "dy"), "dy");
        } else {
            refuse("unknown variant `" + k +
                   "`, expected one of `delete`, `transform`, `duplicate`, `movetext`, `copytext`");
        }
        out.push_back(e);
    }
    return out;
}

// ---- Numbers and matrices ----

Object real32(double v) {
    // Narrowed to float so that what is written has a float's digits. A value too large for a
    // float, or not a number, is written as 0.
    float f = static_cast<float>(v);
    if (!std::isfinite(f)) f = 0;
    if (f == 0) f = 0;  // no "-0"
    char buf[64];
    // Fixed notation because PDF numbers have no exponent: 1e-7 is written 0.0000001. The longest
    // float in this form has fewer than 64 characters, so the buffer is large enough.
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    return Object::real_text(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

namespace {

// The exact negation of the value real32 writes, so that two shifts cancel.
Object negated_real32(double v) { return real32(-static_cast<double>(static_cast<float>(v))); }

}  // namespace

Operation make_operation(const char* op, std::vector<Object> operands) {
    return Operation{op, std::move(operands)};
}

Operation cm_operation(const Matrix& m) {
    return Operation{"cm", {real32(m.a), real32(m.b), real32(m.c), real32(m.d), real32(m.e), real32(m.f)}};
}

// `n` is left out because it ends a path without painting it, so an edit that asks for `n` to be
// moved or deleted is refused.
bool is_path_painting(const std::string& o) {
    return o == "S" || o == "s" || o == "f" || o == "F" || o == "f*" || o == "B" || o == "B*" || o == "b" ||
           o == "b*";
}

// Turns a move M given in page space into the matrix to write where the CTM is C, which is C × M ×
// inverse(C). With C scaling by 2 and M moving 10 to the right, the result moves by 5, which the
// scale then doubles to 10 on the page. Without a CTM, or with one that cannot be inverted, M is
// returned unchanged.
Matrix conjugate_matrix(const Matrix& m, const std::optional<Matrix>& ctm) {
    if (!ctm) return m;
    const Matrix& c = *ctm;
    const double det = c.a * c.d - c.c * c.b;
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return m;
    const Matrix inverse{c.d / det, -c.b / det, -c.c / det, c.a / det, (c.c * c.f - c.d * c.e) / det,
                         (c.b * c.e - c.a * c.f) / det};
    // Written as `cm` where the CTM is C, the operations get R × C = C × M:
    // the mark as drawn, moved by M in page space.
    return multiply(multiply(c, m), inverse);
}

bool is_text_showing(const std::string& o) { return o == "Tj" || o == "TJ" || o == "'" || o == "\""; }

// ---- Text state ----

namespace {

// These values index `setters`, which keeps for each parameter the operation that last set it. The
// rendering mode and the leading are tracked apart and have no entry here.
enum Setter { kTf, kTc, kTw, kTz, kTs };

// A missing number or NaN counts as mode 0, plain filling. The clamp comes before the cast because
// converting a double outside the range of int is undefined.
int mode_of(const Object& o) {
    auto v = o.number_value();
    if (!v || std::isnan(*v)) return 0;
    return static_cast<int>(std::clamp(*v, -1e9, 1e9));
}

}  // namespace

// Walks the operations once and keeps the text state found before each wanted one. The state
// before the operation that began its line is kept too, under that operation's own index, because
// a replay starts from there. Asking the result for an index that is neither wanted nor such a
// line start is outside what was recorded.
TextStates track_text(const std::vector<Operation>& ops, const std::unordered_set<std::size_t>& wanted) {
    TextStates out;
    // The state before the operation that began the current line.
    TextAt line_state;
    TextAt t;
    double leading = 0;
    std::vector<std::pair<TextAt, double>> stack;
    auto num = [](const Operation& op, std::size_t i) -> std::optional<double> {
        return i < op.operands.size() ? op.operands[i].number_value() : std::nullopt;
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (wanted.count(i)) {
            out.at_[i] = t;
            if (t.line_start >= 0) out.at_[static_cast<std::size_t>(t.line_start)] = line_state;
        }
        // Taken before the operation acts. If the operation turns out to begin a line, this copy
        // becomes the line's starting state at the end of the loop.
        const TextAt before = t;
        const Operation& op = ops[i];
        const std::string& o = op.op;
        const long here = static_cast<long>(i);
        if (o == "q") {
            stack.emplace_back(t, leading);
        } else if (o == "Q") {
            if (!stack.empty()) {
                // Text position is not part of the graphics state.
                const bool in_text = t.in_text;
                const long line = t.line_start;
                const Matrix lm = t.line_matrix;
                // Restores font, spacing and the rest together with their `setters`, so a later
                // replay repeats the operation that is in force again and not one made inside the
                // closed level.
                std::tie(t, leading) = stack.back();
                stack.pop_back();
                t.in_text = in_text;
                t.line_start = line;
                t.line_matrix = lm;
            }
        } else if (o == "BT") {
            t.in_text = true;
            t.line_start = here;
            t.line_matrix = Matrix{};
        } else if (o == "ET") {
            t.in_text = false;
            // No line is open outside a text object, and a negative start makes `replay_through`
            // write nothing.
            t.line_start = -1;
        } else if (o == "Tf") {
            if (auto v = num(op, 1)) t.size = *v;
            if (!op.operands.empty() && op.operands[0].is_name()) t.font = op.operands[0].name_value();
            // Recorded even when an operand is unusable: the size or font then keeps its old value
            // while the setter still moves here.
            t.setters[kTf] = here;
        } else if (o == "Tc") {
            if (auto v = num(op, 0)) t.char_spacing = *v;
            t.setters[kTc] = here;
        } else if (o == "Tw") {
            if (auto v = num(op, 0)) t.word_spacing = *v;
            t.setters[kTw] = here;
        } else if (o == "Tz") {
            // The operand is a percentage and is kept as a factor, so 50 becomes 0.5. A missing
            // operand counts as 100.
            t.scale = num(op, 0).value_or(100.0) / 100.0;
            t.setters[kTz] = here;
        } else if (o == "Ts") {
            if (auto v = num(op, 0)) t.rise = *v;
            t.setters[kTs] = here;
        } else if (o == "TL") {
            if (auto v = num(op, 0)) leading = *v;
        } else if (o == "Tr") {
            if (!op.operands.empty()) t.mode = mode_of(op.operands[0]);
        } else if (o == "Tm") {
            if (auto m = matrix_from_operands(op.operands)) t.line_matrix = *m;
            t.line_start = here;
        } else if (o == "Td" || o == "TD") {
            auto x = num(op, 0), y = num(op, 1);
            if (x && y) {
                // TD also sets the leading, with the sign turned: after `0 -14 TD` the leading is
                // 14, and a following T* goes down 14 again.
                if (o == "TD") leading = -*y;
                t.line_matrix = multiply(Matrix{1, 0, 0, 1, *x, *y}, t.line_matrix);
            }
            t.line_start = here;
        } else if (o == "T*" || o == "'" || o == "\"") {
            // The move to the next line comes before the text is shown, so for ' and " this is
            // already the line their own text stands on.
            t.line_matrix = multiply(Matrix{1, 0, 0, 1, 0, -leading}, t.line_matrix);
            t.line_start = here;
            if (o == "\"") {
                // One " sets both spacings, so both setters point at it; `emit_setter` later takes
                // the operand that belongs to each.
                t.setters[kTw] = here;
                t.setters[kTc] = here;
                t.word_spacing = num(op, 0).value_or(0);
                t.char_spacing = num(op, 1).value_or(0);
            }
        }
        if (t.line_start == here) line_state = before;
    }
    return out;
}

namespace {

// The operation that set one of the text state parameters, as written again.
void emit_setter(const std::vector<Operation>& ops, long index, Setter which, std::vector<Operation>& out) {
    // A negative index stands for a parameter that no operation has set, which leaves nothing to
    // repeat.
    if (index < 0) return;
    const Operation& op = ops[static_cast<std::size_t>(index)];
    if (op.op == "\"") {
        // Repeating the " itself would show its text and move to another line, so its spacing is
        // written as a plain Tw (operand 0) or Tc (operand 1).
        const std::size_t k = which == kTw ? 0 : 1;
        out.push_back(
            make_operation(which == kTw ? "Tw" : "Tc", {k < op.operands.size() ? op.operands[k] : Object::integer(0)}));
        return;
    }
    out.push_back(op);
}

bool is_text_state(const std::string& o) { return o == "Tf" || o == "Tc" || o == "Tw" || o == "Tz" || o == "Ts"; }

// A text-showing operation as a plain showing of its text: ' and " become Tj
// (a " first sets its word and character spacing).
void emit_plain_show(const Operation& op, std::vector<Operation>& out) {
    // The line move of ' and " is dropped on purpose: the callers have already put the position
    // where the text has to begin, and another move would put it one line too low.
    if (op.op == "Tj" || op.op == "TJ") {
        out.push_back(op);
    } else if (op.op == "'") {
        out.push_back(make_operation("Tj", op.operands));
    } else {
        auto arg = [&](std::size_t k) { return k < op.operands.size() ? op.operands[k] : Object::integer(0); };
        out.push_back(make_operation("Tw", {arg(0)}));
        out.push_back(make_operation("Tc", {arg(1)}));
        std::vector<Object> rest;
        for (std::size_t k = 2; k < op.operands.size(); ++k) rest.push_back(op.operands[k]);
        out.push_back(make_operation("Tj", std::move(rest)));
    }
}

// Bit 4 of the mode adds the glyphs to the clip and has to survive hiding: mode 0 or 2 becomes 3,
// and mode 5 becomes 7.
int invisible_mode(int mode) { return (mode & 4) ? 7 : 3; }
// True for 3 and 7, the two modes that paint nothing.
bool is_invisible(int mode) { return (mode & ~4) == 3; }

// The text runs deleted by one list of edits, each with the TJ number that
// moves as its glyphs did when the text after it on its line needs it.
using DeletedRuns = std::unordered_map<std::size_t, std::optional<double>>;

// Shows the line's runs from its start through operation `last` invisibly,
// starting from the text state of the line's start, then restores `mode`.
// Runs in `deleted` only move the position.
void replay_through(const std::vector<Operation>& ops, const TextStates& text, std::size_t at,
                    long last, int mode, std::vector<Operation>& out, const DeletedRuns* deleted = nullptr) {
    const long line = text[at].line_start;
    if (line < 0) return;
    // A line begun by ' or " has its first text in that very operation, so the replay includes it.
    // Td, Tm, T* and BT show nothing, and the replay starts just after them.
    const bool quote = ops[static_cast<std::size_t>(line)].op == "'" || ops[static_cast<std::size_t>(line)].op == "\"";
    const long first = quote ? line : line + 1;
    // Nothing stands between the line's start and the wanted place: with Td at 4 and the run at 5,
    // a replay through 4 has no work and writes no state either.
    if (first > last) return;
    const TextAt& start = text[static_cast<std::size_t>(line)];
    // Runs further along the line may have changed font or spacing since, and glyphs replayed in
    // another size would end at another place.
    for (Setter s : {kTf, kTc, kTw, kTz, kTs}) emit_setter(ops, start.setters[s], s, out);
    out.push_back(make_operation("Tr", {Object::integer(invisible_mode(mode))}));
    for (long k = first; k <= last; ++k) {
        const Operation& op = ops[static_cast<std::size_t>(k)];
        // Changes of text state within the line are repeated in order, so each run advances with
        // its own size and spacing. Colours, matrices and other operations do not move the text
        // position and are skipped.
        if (is_text_state(op.op)) {
            out.push_back(op);
        } else if (is_text_showing(op.op)) {
            auto gone = deleted ? deleted->find(static_cast<std::size_t>(k)) : DeletedRuns::const_iterator{};
            if (!deleted || gone == deleted->end()) {
                emit_plain_show(op, out);
                continue;
            }
            // The spacing set by a deleted " still holds for the runs after it, so it is written
            // although the text is not.
            if (op.op == "\"") {
                auto arg = [&](std::size_t n) { return n < op.operands.size() ? op.operands[n] : Object::integer(0); };
                out.push_back(make_operation("Tw", {arg(0)}));
                out.push_back(make_operation("Tc", {arg(1)}));
            }
            if (gone->second && *gone->second != 0)
                out.push_back(make_operation("TJ", {Object::array({real32(*gone->second)})}));
        }
    }
    // The mode is the caller's choice, because the state wanted after the replay can differ from
    // the one the line began with.
    out.push_back(make_operation("Tr", {Object::integer(mode)}));
}

}  // namespace

// Leaves the text position where operation `end` would begin to show its text, by replaying what
// comes before it on the line. `end` must have been among the operations given to `track_text`.
void replay_line(const std::vector<Operation>& ops, const TextStates& text, std::size_t end,
                 std::vector<Operation>& out) {
    replay_through(ops, text, end, static_cast<long>(end) - 1, text[end].mode, out);
}

// Writes what stands in for a deleted painting operation. `advance` is a TJ number in thousandths
// of the text size, so -500 at size 12 moves the position 6 to the right; none or 0 means that no
// move is written.
void neutralise_painting(const Operation& op, std::optional<double> advance, std::vector<Operation>& out) {
    if (is_path_painting(op.op)) {
        // `n` still ends the path, and a clip set by W just before it still takes effect, so later
        // marks stay clipped as they were.
        out.push_back(make_operation("n"));
    } else if (op.op == "Do") {
        // removed
    } else if (is_text_showing(op.op)) {
        // The characters are taken out of the content, not only hidden, so
        // that the page no longer reads, searches or copies them.
        const bool moves = advance && *advance != 0;
        if (op.op == "'") {
            // An empty ' keeps the move to the next line, on which later T* and Td operations
            // build. The " below keeps its two spacings as well.
            out.push_back(make_operation("'", {Object::string("")}));
        } else if (op.op == "\"") {
            auto arg = [&](std::size_t k) { return k < op.operands.size() ? op.operands[k] : Object::integer(0); };
            out.push_back(make_operation("\"", {arg(0), arg(1), Object::string("")}));
        } else if (!moves) {
            out.push_back(op.op == "Tj" ? make_operation("Tj", {Object::string("")})
                                        : make_operation("TJ", {Object::array()}));
        }
        // A TJ holding just a number shows no glyph but moves the position. After ' or " it
        // follows the empty string, once the new line has begun.
        if (moves) out.push_back(make_operation("TJ", {Object::array({real32(*advance)})}));
    } else {
        throw CommandError("Operation `" + op.op + "` is not something that paints.");
    }
}

// Wraps the run in two Tr operations, so it still advances the position but paints nothing. The
// second one puts back the run's own mode for the text after it. A run that is invisible already
// needs neither.
void hide_text(const Operation& op, const TextAt& text, std::vector<Operation>& out) {
    if (is_invisible(text.mode)) {
        out.push_back(op);
        return;
    }
    out.push_back(make_operation("Tr", {Object::integer(invisible_mode(text.mode))}));
    out.push_back(op);
    out.push_back(make_operation("Tr", {Object::integer(text.mode)}));
}

// ---- Containers ----

std::vector<Operation> read_container_operations(const pdf::Document& d, ObjectId id,
                                                 ContentAllowance& allowance) {
    const Object s = d.object(id);
    if (!s.is_stream())
        throw CommandError("Could not find that element's container: expected stream, found " +
                           (s.is_null() ? std::string("no object ") + std::to_string(id.number) + " " +
                                              std::to_string(id.generation)
                                        : s.describe()));
    try {
        auto ops = read_form_bounded(s, allowance);
        if (!ops) throw CommandError("Could not read that element's container: its filters could not be decoded");
        return std::move(*ops);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read that element's container: ") + e.what());
    }
}

namespace {

// Deflate at the highest level, used only when it saves more than 19 bytes.
std::optional<pdf::Bytes> compressed(const pdf::Bytes& raw) {
    // compressBound gives the largest size the output can take, so compress2 cannot run out of
    // room. Should it fail for another reason, the caller stores the raw bytes.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    pdf::Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    // With 100 raw bytes the compressed form is used at 80 bytes or fewer; at 81 the raw bytes are
    // kept.
    if (size + 19 >= raw.size()) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace

// `dict` must come without a Filter: the raw branch does not remove one, and readers would then
// try to decode plain bytes.
void set_stream_data(Object& dict, const pdf::Bytes& raw, pdf::Bytes& data) {
    if (auto z = compressed(raw)) {
        dict.set("Filter", Object::name("FlateDecode"));
        data = std::move(*z);
    } else {
        data = raw;
    }
}

// Adds a new stream and makes it the page's whole Contents, even where there were several streams
// before. The former streams are not written over, so another page that shares them keeps its
// content.
void store_page_content(pdf::Document& d, Object page, const std::string& content) {
    if (!page.is_dictionary()) throw pdf::Error("the page is not a dictionary");
    Object dict = Object::dictionary();
    pdf::Bytes data;
    set_stream_data(dict, pdf::Bytes(content.begin(), content.end()), data);
    page.set("Contents", d.add_stream(dict, data));
}

namespace {

void store_container_content(pdf::Document& d, ObjectId id, const std::string& content) {
    Object s = d.object(id);
    if (!s.is_stream()) throw CommandError("Could not update that element's container: expected stream, found " + s.describe());
    Object dict = Object::dictionary();
    // These three keys describe the old data and would be wrong for the new. Other entries, such
    // as the box, matrix and resources of a form, are carried over.
    for (const auto& key : s.keys())
        if (key != "Filter" && key != "DecodeParms" && key != "Length") dict.set(key, s.get(key));
    try {
        pdf::Bytes data;
        set_stream_data(dict, pdf::Bytes(content.begin(), content.end()), data);
        // The stream is replaced under its own number, unlike a page's content, so every place
        // that paints this form shows the change.
        s.replace_stream(dict, data);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not update that element's container: ") + e.what());
    }
}

// A range repeated: its operations, and the matrix written before them.
struct Repeat {
    // Both ends are included, and they index the operations as read, so a repeat draws the
    // original range without the edits made to it.
    std::size_t first, last;
    Matrix matrix;
};

// What is written around one operation, in this order: the wrapping q, a q and cm for each
// transformation, the operation itself or its replacement, the text copies, the closing Q, then
// the repeats. For a single operation a later text move replaces an earlier one, while copies add
// up.
struct Plan {
    bool deleted = false;
    // Plain q that wrap a range whose repeat is drawn at the stream's end.
    std::size_t wrap_before = 0;
    std::vector<Matrix> open_before;
    std::size_t close_after = 0;
    std::vector<Repeat> repeat_after;
    std::optional<std::pair<double, double>> shift;
    std::vector<std::pair<double, double>> copies;
};

// Gives nothing for a matrix that flattens the plane or has no finite determinant, since dividing
// by it would put useless numbers into the content.
std::optional<Matrix> inverse_of(const Matrix& c) {
    const double det = c.a * c.d - c.c * c.b;
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
    return Matrix{c.d / det, -c.b / det, -c.c / det, c.a / det, (c.c * c.f - c.d * c.e) / det,
                  (c.b * c.e - c.a * c.f) / det};
}

// The `cm` made by the stream itself before each wanted operation (index
// `ops.size()`: at its end), from the identity at its start, q and Q taken.
std::unordered_map<std::size_t, Matrix> stream_matrices(const std::vector<Operation>& ops,
                                                        const std::unordered_set<std::size_t>& wanted) {
    // Starts from the identity, so the result leaves out whatever the page or the painter of the
    // form applied before the stream. `ctm_at` makes up for that with the mark's own CTM.
    std::unordered_map<std::size_t, Matrix> out;
    if (wanted.empty()) return out;
    Matrix m;
    std::vector<Matrix> saved;
    for (std::size_t i = 0; i <= ops.size(); ++i) {
        if (wanted.count(i)) out[i] = m;
        if (i == ops.size()) break;
        const std::string& o = ops[i].op;
        if (o == "q") {
            saved.push_back(m);
        } else if (o == "Q") {
            if (!saved.empty()) {
                m = saved.back();
                saved.pop_back();
            }
        } else if (o == "cm") {
            // A new cm goes in front of the matrix so far, as PDF defines it. One with unusable
            // operands changes nothing, and a Q without its q is passed over.
            if (auto k = matrix_from_operands(ops[i].operands)) m = multiply(*k, m);
        }
    }
    return out;
}

// Where the repeat of a range that sets a clip is drawn: after the Q that
// closes the q level the range begins in (that Q's index), or at the
// stream's end (none) with the depth of q the stream leaves open from the
// range's start on. A range that gives up its own start's level (a Q
// without its q in it) is repeated in place (the first index past it).
struct RepeatPlace {
    std::optional<std::size_t> after;
    std::size_t open_at_end = 0;
};
RepeatPlace repeat_place(const std::vector<Operation>& ops, std::size_t first, std::size_t last) {
    // A clip set inside the range would still cut a repeat drawn right after it. In `q re W n Do
    // Q`, with the range from `re` to `Do`, the answer is the index of the Q, since the clip is
    // gone after it. `depth` counts q levels from the range's start and falls below zero at the Q
    // that closes the level around it.
    bool clips = false;
    long depth = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const std::string& o = ops[k].op;
        if (o == "W" || o == "W*") clips = true;
        if (o == "q") ++depth;
        if (o == "Q" && --depth < 0) return {last, 0};
    }
    // Without a clip nothing in the range can cut the repeat, so it follows the range directly.
    if (!clips) return {last, 0};
    for (std::size_t k = last + 1; k < ops.size(); ++k) {
        if (ops[k].op == "q") ++depth;
        if (ops[k].op == "Q" && --depth < 0) return {k, 0};
    }
    return {std::nullopt, static_cast<std::size_t>(depth)};
}

// The operations `first` to `last` as read, their own q closed and no Q
// closing more than they opened.
void emit_balanced(const std::vector<Operation>& ops, std::size_t first, std::size_t last,
                   std::vector<Operation>& out, const std::function<void()>& flush_now) {
    std::size_t open = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const Operation& o = ops[k];
        if (o.op == "q") {
            ++open;
        } else if (o.op == "Q") {
            // This Q has its q outside the range. Written here, it would close the q that the
            // caller put around the repeat and undo the repeat's matrix too early.
            if (open == 0) continue;
            --open;
        }
        out.push_back(o);
        // `flush_now` must empty this same `out`; that keeps a long range from piling up in memory
        // and lets the size limits stop it midway.
        if (out.size() >= 4096) flush_now();
    }
    for (std::size_t k = 0; k < open; ++k) out.push_back(make_operation("Q"));
}

// The run shown `dx` along its line and `dy` across it (text space), the
// position after it unchanged.
void emit_moved(const Operation& op, const TextAt& t, double dx, double dy, std::vector<Operation>& out) {
    // A TJ number is scaled by this product, so a size or scale of zero leaves no number that
    // would move the text. A move purely across the line does not need it.
    const double unit = t.size * t.scale;
    if (dx != 0 && !(std::isfinite(unit) && unit != 0))
        throw CommandError("The size of that text is not known, so it cannot be moved along its line.");
    // The rise lifts the glyphs without touching the text position, so the rest of the line stays
    // where it is.
    if (dy != 0) out.push_back(make_operation("Ts", {real32(t.rise + dy)}));
    if (dx == 0) {
        out.push_back(op);
    } else {
        // A TJ number n moves the position by -n/1000 × size × horizontal scale.
        const double n = -dx * 1000.0 / unit;
        if (op.op == "'") {
            // TJ does not begin a new line as ' and " do, so the T* is written out, after the two
            // spacings in the case of ".
            out.push_back(make_operation("T*"));
        } else if (op.op == "\"") {
            auto arg = [&](std::size_t k) { return k < op.operands.size() ? op.operands[k] : Object::integer(0); };
            out.push_back(make_operation("Tw", {arg(0)}));
            out.push_back(make_operation("Tc", {arg(1)}));
            out.push_back(make_operation("T*"));
        }
        std::vector<Object> items{real32(n)};
        const std::size_t from = op.op == "\"" ? 2 : 0;
        for (std::size_t k = from; k < op.operands.size(); ++k) {
            const Object& o = op.operands[k];
            // The items of a TJ array are taken over one by one, because a TJ array may not hold
            // another array. A Tj string is added as a single item.
            if (o.is_array())
                for (const auto& e : o.items()) items.push_back(e);
            else
                items.push_back(o);
        }
        items.push_back(negated_real32(n));
        out.push_back(make_operation("TJ", {Object::array(items)}));
    }
    if (dy != 0) out.push_back(make_operation("Ts", {real32(t.rise)}));
}

}  // namespace

// All indexes refer to the content as read, whatever the order of the edits, so one edit never
// shifts the target of another. `stream` names a form to edit in place of the page's own content.
// With no edits the content is not even read.
void apply_page_edits(pdf::Document& d, const Object& page, const std::optional<ObjectId>& stream,
                      const std::vector<PageEdit>& edits) {
    if (edits.empty()) return;
    std::vector<Operation> ops;
    ContentAllowance allowance;
    if (stream) {
        ops = read_container_operations(d, *stream, allowance);
    } else {
        try {
            ops = read_page_bounded(page, allowance);
        } catch (const pdf::Error& e) {
            throw CommandError(std::string("Could not read page content: ") + e.what());
        }
    }
    for (const auto& op : ops)
        if (op.op == "BI") throw CommandError("This page contains an inline image, which cannot be rewritten safely.");

    const std::size_t count = ops.size();
    for (const auto& e : edits) {
        // Indexes count from zero, so with 10 operations the last valid one is 9. A Delete is not
        // checked for its kind here; `neutralise_painting` refuses it during writing if the
        // operation does not paint.
        if (e.op_end >= count)
            throw CommandError("Edit refers to operation " + std::to_string(e.op_end) + ", but the page has " +
                               std::to_string(count) + ".");
        const std::string& o = ops[e.op_end].op;
        if (e.kind == PageEdit::Kind::Transform || e.kind == PageEdit::Kind::Duplicate) {
            if (e.op_start > e.op_end) throw CommandError("Edit spans operations in the wrong order.");
            if (!is_path_painting(o) && o != "Do")
                throw CommandError("Only paths and images can be moved or repeated; operation " +
                                   std::to_string(e.op_end) + " is `" + o + "`.");
        } else if (e.kind == PageEdit::Kind::MoveText || e.kind == PageEdit::Kind::CopyText) {
            if (!is_text_showing(o))
                throw CommandError("Only text can be moved or repeated this way; operation " +
                                   std::to_string(e.op_end) + " is `" + o + "`.");
        }
    }

    // The transformation where each range begins and where its repeat is
    // drawn, from the mark's own (at the painting operation) and the `cm`
    // of the stream between them.
    std::unordered_set<std::size_t> places;
    std::vector<RepeatPlace> repeat_places(edits.size());
    for (std::size_t n = 0; n < edits.size(); ++n) {
        const auto& e = edits[n];
        if (e.kind != PageEdit::Kind::Transform && e.kind != PageEdit::Kind::Duplicate) continue;
        places.insert(e.op_start);
        places.insert(e.op_end);
        if (e.kind == PageEdit::Kind::Duplicate) {
            repeat_places[n] = repeat_place(ops, e.op_start, e.op_end);
            // The repeat is written after operation `after`, so its CTM is the one before the next
            // index, which may be one past the last operation. A repeat at the stream's end counts
            // from the range's start, because the wrapping q brings that state back.
            places.insert(repeat_places[n].after ? *repeat_places[n].after + 1 : e.op_start);
        }
    }
    const auto made = stream_matrices(ops, places);
    // ctm × inverse(made at op_end) × made at `at`: the CTM before operation `at`.
    auto ctm_at = [&](const PageEdit& e, std::size_t at) -> std::optional<Matrix> {
        // Both indexes must have been put in `places`, and `e.ctm` must be set, which the callers
        // check. If the stream moves by 5 before the mark and the mark's CTM scales by 2 with an
        // offset of 10, undoing the move gives the scale alone at the range's start.
        const Matrix& here = made.at(at);
        const Matrix& there = made.at(e.op_end);
        // Equal matrices skip the inversion, so the mark's CTM comes back without rounding.
        if (here == there) return e.ctm;
        auto back = inverse_of(there);
        if (!back) return e.ctm;
        return multiply(multiply(here, *back), *e.ctm);
    };
    // The matrix that, written where the CTM is `place`, draws the range
    // (whose CTM was `start`) moved by m in page space.
    auto placed = [](const Matrix& m, const std::optional<Matrix>& start, const std::optional<Matrix>& place) {
        if (!start || !place) return m;
        // When the repeat is drawn under the same CTM, this is the plain conversion from page
        // space.
        if (*start == *place) return conjugate_matrix(m, start);
        auto back = inverse_of(*place);
        if (!back || !inverse_of(*start)) return m;
        // Here the CTM differs, so the matrix also has to bring back the one the range began with:
        // start × m × inverse(place), written where `place` holds, gives start × m.
        return multiply(multiply(*start, m), *back);
    };

    // Only the operations edited have a plan and a text state kept.
    std::unordered_map<std::size_t, Plan> plan;
    // Repeats drawn at the stream's end, and the Q that come before them.
    std::vector<Repeat> at_end;
    std::size_t wraps = 0, open_at_end = 0;
    for (std::size_t n = 0; n < edits.size(); ++n) {
        const auto& e = edits[n];
        switch (e.kind) {
        case PageEdit::Kind::Delete:
            // Only notes the edit; the text is measured and replaced further down, once all plans
            // are known.
            plan[e.op_end].deleted = true;
            break;
        case PageEdit::Kind::Transform: {
            const auto start = e.ctm ? ctm_at(e, e.op_start) : std::nullopt;
            // The q and cm go before the range's first operation and the matching Q after its
            // last, so the matrix does not reach the marks that follow.
            plan[e.op_start].open_before.push_back(placed(e.matrix, start, start));
            ++plan[e.op_end].close_after;
            break;
        }
        case PageEdit::Kind::Duplicate: {
            const RepeatPlace& where = repeat_places[n];
            const auto start = e.ctm ? ctm_at(e, e.op_start) : std::nullopt;
            if (where.after) {
                const auto place = e.ctm ? ctm_at(e, *where.after + 1) : std::nullopt;
                plan[*where.after].repeat_after.push_back({e.op_start, e.op_end, placed(e.matrix, start, place)});
            } else {
                // This q saves the state from before the range's clip. Closing it at the end of
                // the stream lets the repeat be drawn without that clip.
                ++plan[e.op_start].wrap_before;
                ++wraps;
                // Counted from the earliest range, which holds the others' q.
                open_at_end = std::max(open_at_end, where.open_at_end);
                at_end.push_back({e.op_start, e.op_end, placed(e.matrix, start, start)});
            }
            break;
        }
        case PageEdit::Kind::MoveText:
            plan[e.op_end].shift = std::pair{e.dx, e.dy};
            break;
        case PageEdit::Kind::CopyText:
            plan[e.op_end].copies.emplace_back(e.dx, e.dy);
            break;
        }
    }
    std::unordered_set<std::size_t> wanted;
    for (const auto& [i, p] : plan) {
        wanted.insert(i);
        // The state before the next operation is the state after this one, and the copies take
        // their final rendering mode from it.
        if (i + 1 < count) wanted.insert(i + 1);
    }
    const TextStates text = track_text(ops, wanted);

    // Deleted text: the number each run's replacement moves by, when the
    // text after it on its line starts where it ended.
    DeletedRuns deleted;
    {
        Object resources = page_resources(page);
        if (stream) {
            const Object own = d.object(*stream).get("Resources");
            // A form with its own resources finds its fonts there; otherwise the page's are used.
            // The wrong dictionary would measure the text with another font's widths.
            if (own.is_dictionary()) resources = own;
        }
        FontWidths widths(resources);
        for (const auto& [i, p] : plan) {
            if (!p.deleted || !is_text_showing(ops[i].op)) continue;
            std::optional<double> number;
            // Deleted text is measured only if later text on the line starts where it ended. Text
            // with nothing hanging on it can therefore be deleted even when its font's widths are
            // unknown.
            if (line_continues_after(ops, i, count - 1)) {
                number = widths.shown_as_number(ops[i], text[i]);
                if (!number)
                    throw CommandError("The widths of that text's font are not known, so deleting it would move the "
                                       "text after it on its line.");
            }
            // Stored even without a number, because the presence of the key is what tells
            // `replay_through` to leave the glyphs out.
            deleted.emplace(i, number);
        }
    }
    // Written a batch at a time, so the rewritten stream is not held twice
    // as operations.
    std::string content;
    std::vector<Operation> out;
    // Repeating long ranges many times could write without end; the result
    // must stay within what the editor reads (its values counted as the
    // operators and their operands).
    std::uint64_t written = 0, values = 0;
    auto flush = [&] {
        // Counts before encoding, so a batch over the limit is refused before it is added to
        // `content`. An operation counts as one value plus its operands: `1 0 0 RG` makes 4.
        written += out.size();
        for (const auto& o : out) values += 1 + o.operands.size();
        if (written > kMaxPageOperations) throw CommandError(too_large_text(pdf::LimitError::Bound::Operations));
        if (values > kMaxContentValues) throw CommandError(too_large_text(pdf::LimitError::Bound::Values));
        try {
            content += pdf::encode_content(out);
        } catch (const std::exception& e) {
            throw CommandError(std::string("Could not write page content: ") + e.what());
        }
        out.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Operation& op = ops[i];
        auto found = plan.find(i);
        // Most content takes this path and is passed through as read.
        if (found == plan.end()) {
            out.push_back(op);
            if (out.size() >= 4096) flush();
            continue;
        }
        const Plan& p = found->second;
        for (std::size_t k = 0; k < p.wrap_before; ++k) out.push_back(make_operation("q"));
        for (const auto& r : p.open_before) {
            out.push_back(make_operation("q"));
            out.push_back(cm_operation(r));
        }
        // A deletion wins over a move of the same run. Copies are still written below, so a run
        // both copied and deleted is left only at its new place.
        if (p.deleted) {
            auto gone = deleted.find(i);
            neutralise_painting(op, gone == deleted.end() ? std::nullopt : gone->second, out);
        } else if (p.shift) {
            emit_moved(op, text[i], p.shift->first, p.shift->second, out);
        } else {
            out.push_back(op);
        }
        // Td moves from the start of the line and not from the run, so the earlier runs are
        // replayed invisibly to reach the run's place in the shifted line. The run is shown there,
        // the opposite Td returns to the old line, and a second replay, now through the run
        // itself, puts the position where the next text expects it.
        for (const auto& [dx, dy] : p.copies) {
            // From the line's start, shifted, to where the run begins.
            out.push_back(make_operation("Td", {real32(dx), real32(dy)}));
            replay_through(ops, text, i, static_cast<long>(i) - 1, text[i].mode, out, &deleted);
            std::vector<Operation> shown;
            emit_plain_show(op, shown);
            for (auto& s : shown) out.push_back(std::move(s));
            out.push_back(make_operation("Td", {negated_real32(dx), negated_real32(dy)}));
            // Back on the line as it was, after the run.
            const int mode = i + 1 < count ? text[i + 1].mode : text[i].mode;
            replay_through(ops, text, i, static_cast<long>(i), mode, out, &deleted);
            if (out.size() >= 4096) flush();
        }
        for (std::size_t k = 0; k < p.close_after; ++k) out.push_back(make_operation("Q"));
        // Written after the closing Q, so a transformation of the same range does not act on its
        // repeat as well.
        for (const auto& r : p.repeat_after) {
            out.push_back(make_operation("q"));
            out.push_back(cm_operation(r.matrix));
            emit_balanced(ops, r.first, r.last, out, flush);
            out.push_back(make_operation("Q"));
        }
        if (out.size() >= 4096) flush();
    }
    if (wraps > 0)
        for (std::size_t k = 0; k < wraps + open_at_end; ++k) out.push_back(make_operation("Q"));
    for (const auto& r : at_end) {
        out.push_back(make_operation("q"));
        out.push_back(cm_operation(r.matrix));
        emit_balanced(ops, r.first, r.last, out, flush);
        out.push_back(make_operation("Q"));
    }
    // The last batch has to be encoded before the content is stored, or the end of the stream
    // would be lost.
    flush();
    // The operations are no longer needed, and giving them up first lowers the memory held while
    // the content is compressed.
    ops.clear();
    ops.shrink_to_fit();
    if (stream) {
        store_container_content(d, *stream, content);
    } else {
        try {
            store_page_content(d, page, content);
        } catch (const pdf::Error& e) {
            throw CommandError(std::string("Could not store page content: ") + e.what());
        }
    }
}

}  // namespace vellumo::marks
