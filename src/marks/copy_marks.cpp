/*
 * Copies selected marks by building a content stream in memory, storing it as a form XObject and
 * painting that form at the end of the destination page. The selection is checked first, then its
 * range is copied with unselected painting neutralised, and the state in force at its start is
 * written in front. count_unmatched_restores tells how many q a list needs before it, and
 * balance_text_and_state closes what the list leaves open; both serve the copy and the
 * destination's own content. The copy is fully encoded before the first object is added to the
 * document.
 */
#include "marks/copy_marks.hpp"

#include "app/reply.hpp"
#include "marks/page_edits.hpp"
#include "marks/text_advance.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace vellumo::marks {

using app::CommandError;

namespace {

// Operations for which this is true are replaced in the copy when not selected; all others in the
// range are copied as they are, since later marks may depend on the state they set.
bool is_copy_painting(const std::string& o) {
    return is_path_painting(o) || o == "Do" || is_text_showing(o);
}

// The category of a state operator carried in front of a copy; -1 for others.
int category(const std::string& o) {
    // Operators that share a number overwrite one another in a level's slots: after g and then rg,
    // only the rg is carried. The numbers index StateLevel::slots, so a new category needs a
    // larger array there.
    static const std::pair<const char*, int> table[] = {
        {"g", 0},   {"rg", 0},  {"k", 0},   {"sc", 0},  {"scn", 0}, {"G", 1},   {"RG", 1},  {"K", 1},
        {"SC", 1},  {"SCN", 1}, {"cs", 2},  {"CS", 3},  {"w", 4},   {"J", 5},   {"j", 6},   {"M", 7},
        {"d", 8},   {"ri", 9},  {"i", 10},  {"gs", 11}, {"Tf", 12}, {"Tc", 13}, {"Tw", 14}, {"Tz", 15},
        {"TL", 16}, {"Ts", 17}, {"Tr", 18}};
    for (const auto& [name, c] : table)
        if (o == name) return c;
    return -1;
}

constexpr std::size_t kMaxCopyDepth = 64;

// What one q level has set by the time the selection begins: the last operation of each category
// and the product of that level's own cm operations. Enclosing levels are written out too, so the
// matrix must not include theirs.
struct StateLevel {
    std::array<std::optional<Operation>, 19> slots;
    Matrix matrix;
};

std::string encode(const std::vector<Operation>& ops, const char* failure) {
    try {
        return pdf::encode_content(ops);
    } catch (const std::exception& e) {
        throw CommandError(std::string(failure) + e.what());
    }
}

}  // namespace

std::size_t count_unmatched_restores(const std::vector<Operation>& ops) {
    // For Q q Q Q the answer is 2: the first Q finds nothing open, the second closes the q, and
    // the third finds nothing again.
    std::size_t open = 0, unmatched = 0;
    for (const auto& op : ops) {
        if (op.op == "q") {
            ++open;
        } else if (op.op == "Q") {
            if (open > 0)
                --open;
            else
                ++unmatched;
        }
    }
    return unmatched;
}

// A list of BT q comes out as BT q ET Q. A Q with nothing open is kept, not dropped, so callers
// first put enough q in front, as counted by count_unmatched_restores.
void balance_text_and_state(std::vector<Operation>& ops) {
    std::vector<Operation> out;
    out.reserve(ops.size() + 2);
    bool in_text = false;
    std::size_t open = 0;
    for (auto& op : ops) {
        if (op.op == "BT") {
            if (in_text) out.push_back(make_operation("ET"));  // BT cannot nest
            in_text = true;
        } else if (op.op == "ET") {
            if (!in_text) continue;
            in_text = false;
        } else if (op.op == "q") {
            ++open;
        } else if (op.op == "Q") {
            if (open > 0) --open;
        }
        out.push_back(std::move(op));
    }
    if (in_text) out.push_back(make_operation("ET"));
    for (std::size_t k = 0; k < open; ++k) out.push_back(make_operation("Q"));
    ops = std::move(out);
}

void copy_marks_to_page_body(pdf::Document& d, const Object& source_page, const std::optional<ObjectId>& stream,
                             const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                             const Object& destination_page, const Matrix& offset) {
    // Refusing an empty list here also guarantees that lo and hi below are set from a real range.
    if (ranges.empty()) throw CommandError("Nothing was selected to copy.");
    // Applies to page content only; marks inside a form may be copied onto the page that shows it.
    if (!stream && source_page.id() == destination_page.id())
        throw CommandError("That is the page the selection is already on.");
    std::vector<Operation> ops;
    ContentAllowance allowance;
    if (stream) {
        ops = read_container_operations(d, *stream, allowance);
    } else {
        try {
            ops = read_page_bounded(source_page, allowance);
        } catch (const pdf::Error& e) {
            throw CommandError(std::string("Could not read the page: ") + e.what());
        }
    }
    for (const auto& op : ops)
        if (op.op == "BI") throw CommandError("This page contains an inline image, which cannot be rewritten safely.");
    std::uint64_t lo = UINT64_MAX, hi = 0;
    for (const auto& [start, end] : ranges) {
        if (end < start)
            throw CommandError("A selected element spans operations " + std::to_string(start) + " to " +
                               std::to_string(end) + ", which is backwards.");
        lo = std::min(lo, start);
        hi = std::max(hi, end);
    }
    // Every start is at most its end, so checking hi alone keeps both lo and hi inside ops.
    if (hi >= ops.size())
        throw CommandError("The selection refers to operation " + std::to_string(hi) + ", but the page has " +
                           std::to_string(ops.size()) + ".");
    // Only the last operation of a range counts as selected. With ranges 3 to 5 and 8 to 9, lo is
    // 3, hi is 9 and the selected ones are 5 and 9: a fill at 7 is neutralised, while a colour set
    // at 7 is copied.
    std::unordered_set<std::uint64_t> selected;
    for (const auto& r : ranges) selected.insert(r.second);

    // The text states kept: the painting operations neutralised and where the copy begins.
    std::unordered_set<std::size_t> wanted{static_cast<std::size_t>(lo)};
    for (std::uint64_t i = lo; i <= hi; ++i)
        if (is_copy_painting(ops[i].op) && !selected.count(i)) wanted.insert(i);
    const TextStates text = track_text(ops, wanted);
    // Names in the copied operations must resolve as they did at the source, so a form's own
    // resources come first and the page's serve when it has none.
    Object resources;
    if (stream) {
        const Object form = d.object(*stream);
        if (form.is_stream() && form.has("Resources")) resources = form.get("Resources");
    }
    if (resources.is_null()) resources = page_resources(source_page);
    FontWidths widths(resources);
    std::vector<Operation> body;
    body.reserve(hi - lo + 8);
    for (std::uint64_t i = lo; i <= hi; ++i) {
        if (!is_copy_painting(ops[i].op) || selected.count(i)) {
            body.push_back(ops[i]);
        } else if (!is_text_showing(ops[i].op)) {
            // Paths and Do do not move the text position, so there is no advance to make up for.
            neutralise_painting(ops[i], std::nullopt, body);
        } else {
            // Text not selected is left out of the copy; where a selected run
            // after it on its line needs its advance and its font's widths
            // are not known, it is shown invisibly instead.
            std::optional<double> number;
            if (line_continues_after(ops, i, hi)) {
                number = widths.shown_as_number(ops[i], text[i]);
                if (!number) {
                    hide_text(ops[i], text[i], body);
                    continue;
                }
            }
            neutralise_painting(ops[i], number, body);
        }
    }

    // The graphics state of every q level open where the selection begins.
    // Levels past the most that can be carried are only counted, so a page of
    // a million q does not make a million levels.
    std::vector<StateLevel> levels(1);
    // The number of open q beyond the held levels; a Q lowers it before it pops a level. With 100
    // q open, levels holds 66 entries and this is 35, so depth is 65 + 35 = 100 and the copy is
    // refused with the true depth.
    std::size_t uncarried = 0;
    for (std::uint64_t i = 0; i < lo; ++i) {
        const Operation& op = ops[i];
        if (op.op == "q") {
            if (levels.size() <= kMaxCopyDepth + 1)
                levels.emplace_back();
            else
                ++uncarried;
        } else if (op.op == "Q") {
            if (uncarried > 0)
                --uncarried;
            else if (levels.size() > 1)
                levels.pop_back();
        } else if (uncarried > 0) {
            // state of a level that is refused below
        } else if (op.op == "cm") {
            // A cm applies before the matrix already in force, so the new one is the left factor.
            if (auto m = matrix_from_operands(op.operands)) levels.back().matrix = multiply(*m, levels.back().matrix);
        } else if (int c = category(op.op); c >= 0) {
            levels.back().slots[static_cast<std::size_t>(c)] = op;
        }
    }
    const std::size_t depth = levels.size() - 1 + uncarried;
    if (depth > kMaxCopyDepth)
        throw CommandError("That element is nested " + std::to_string(depth) +
                           " levels deep, which is too far to copy from.");
    std::vector<Operation> list;
    // Level 0 gets no q because it is the form's own starting state. Each deeper level is written
    // inside its q, so the outer state is there to return to when a Q in the body pops a level.
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (k > 0) list.push_back(make_operation("q"));
        const Matrix& m = levels[k].matrix;
        if (!(m == Matrix{})) list.push_back(cm_operation(m));
        for (const auto& slot : levels[k].slots)
            if (slot) list.push_back(*slot);
    }
    // A selection that begins inside a text object needs the text object and
    // the position of its first run on its line.
    if (text[lo].in_text) {
        const Matrix& t = text[lo].line_matrix;
        list.push_back(make_operation("BT"));
        list.push_back(
            make_operation("Tm", {real32(t.a), real32(t.b), real32(t.c), real32(t.d), real32(t.e), real32(t.f)}));
        replay_line(ops, text, lo, list);
    }
    const std::size_t unmatched = count_unmatched_restores(body);
    // The levels already supply `depth` q. A body with 3 unmatched Q at depth 1 gets 2 more, so
    // that each Q finds one to close.
    for (std::size_t k = depth; k < unmatched; ++k) list.push_back(make_operation("q"));
    for (auto& op : body) list.push_back(std::move(op));
    balance_text_and_state(list);
    const std::string content = encode(list, "Could not write the copy: ");

    // Up to here the document is unchanged.
    Object dict = Object::dictionary();
    dict.set("Type", Object::name("XObject"));
    dict.set("Subtype", Object::name("Form"));
    dict.set("BBox", page_media_box(source_page));
    if (!resources.is_null()) dict.set("Resources", resources);
    pdf::Bytes data;
    set_stream_data(dict, pdf::Bytes(content.begin(), content.end()), data);
    const Object form = d.add_stream(dict, data);

    // The destination keeps every resource it had, inherited ones included.
    if (!destination_page.is_dictionary()) throw CommandError("Could not update the page: it is not a dictionary");
    // The dictionaries may be shared with other pages through inheritance, so the form is added to
    // shallow copies and the shared ones keep their entries.
    const Object inherited = page_resources(destination_page);
    Object new_resources = inherited.is_dictionary() ? inherited.shallow_copy() : Object::dictionary();
    const Object old_xobjects = new_resources.get("XObject");
    Object xobjects = old_xobjects.is_dictionary() ? old_xobjects.shallow_copy() : Object::dictionary();
    std::string name;
    // Takes the first free name: if vellumoCopy0 exists, as after an earlier copy, the form
    // becomes vellumoCopy1 and the older one stays reachable.
    for (std::uint64_t n = 0;; ++n) {
        name = "vellumoCopy" + std::to_string(n);
        if (!xobjects.has(name)) break;
    }
    xobjects.set(name, form);
    new_resources.set("XObject", xobjects);
    Object page = destination_page;
    page.set("Resources", new_resources);

    std::vector<Operation> destination;
    ContentAllowance destination_allowance;
    try {
        destination = read_page_bounded(destination_page, destination_allowance);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read the destination page: ") + e.what());
    }
    std::vector<Operation> placed;
    placed.reserve(destination.size() + 8);
    const std::size_t u = count_unmatched_restores(destination);
    // One q more than the unmatched Q need. With two unmatched Q, three q go in front; the last is
    // closed by balancing, which brings back the page's initial state, so no leftover cm shifts
    // the copy.
    for (std::size_t k = 0; k <= u; ++k) placed.push_back(make_operation("q"));
    for (auto& op : destination) placed.push_back(std::move(op));
    balance_text_and_state(placed);
    // The offset sits in its own q and Q, so it moves the form alone and not what is later
    // appended to the page.
    placed.push_back(make_operation("q"));
    placed.push_back(cm_operation(offset));
    placed.push_back(make_operation("Do", {Object::name(name)}));
    placed.push_back(make_operation("Q"));
    const std::string page_bytes = encode(placed, "Could not write the destination page: ");
    try {
        store_page_content(d, destination_page, page_bytes);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not store the destination page: ") + e.what());
    }
}

}  // namespace vellumo::marks
