// Page edits: the records the object-editing tool sends, and their rewriting
// of one content stream (a page's content or one form XObject's).
//
// The rewriting never recomputes layout: it inserts operators around existing
// operations, makes painting operations paint nothing, and repeats operations.
// Operations it does not edit keep their operands as read, number text
// included; only what an edit writes is written anew (numbers it writes are
// 32-bit reals in their shortest form). All indices of one list refer to the
// stream as read before the list is applied. Everything is checked before the
// single write at the end, so a refused list leaves the document unchanged.
//
// Text is edited so that the other runs of its line stay where they were:
//  - deleting a text run takes its characters out of the content: the
//    operation shows no glyphs, and when text after it on its line starts
//    where it ended, it becomes a TJ holding only the number that moves the
//    position as far as its glyphs did (measured by the font's widths,
//    text_advance.hpp); a run whose font's widths are not known is then
//    refused, as deleting it would move that text;
//  - moving a run shows it inside a TJ whose first number shifts it along the
//    line and whose last number shifts back, with the text rise raised and
//    restored around it for the vertical part;
//  - copying a run steps to the line's start shifted, replays the line's
//    earlier runs invisibly, shows the copy, steps back and replays the line
//    once more, invisibly, up to and including the run.
//
// A picture's range may begin with the clip that belongs to it (see the
// listing); moving it then moves the clip too, under the transformation in
// force where the range begins (the mark's `ctm` is the one at the picture,
// and the `cm` between the two are read from the stream). A repeat of a
// range that sets a clip is drawn after the clip is given up again (after the
// Q closing the group the range began in, or at the stream's end with the
// range's start wrapped in q), so the copy is not cut by the original's clip;
// every repeat closes the q it opens.
//
// Threading: runs under the mark-editing session's lock.
#pragma once

#include "app/reply.hpp"
#include "marks/page_objects.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellumo::marks {

struct PageEdit {
    enum class Kind { Delete, Transform, Duplicate, MoveText, CopyText };
    Kind kind = Kind::Delete;
    std::uint64_t op_start = 0, op_end = 0;
    Matrix matrix;
    std::optional<Matrix> ctm;
    double dx = 0, dy = 0;
};

// Reads a list of edits from the JSON array of `edits`. Throws
// std::invalid_argument with the reader's text naming the fault (a missing or
// ill-typed field, an unknown "kind" with the five kinds, "an array of length 6").
std::vector<PageEdit> read_page_edits(const app::Json& edits);

// ctm × m × inverse(ctm) when ctm is given with a finite determinant of
// absolute value 1e-12 or more, else m.
Matrix conjugate_matrix(const Matrix& m, const std::optional<Matrix>& ctm);

// A real of 32 bits in its shortest form, without exponent ("0.5", "12", "-3.25").
Object real32(double v);

// The operations of a form XObject stream, read within `allowance`. Throws
// app::CommandError "Could not find that element's container: {}",
// "Could not read that element's container: {}", or too_large_text.
std::vector<Operation> read_container_operations(const pdf::Document& d, ObjectId id,
                                                 ContentAllowance& allowance);

// The text state in force before each operation of a stream, as far as the
// edits need it. Text state parameters belong to the graphics state (q and Q
// save and restore them) and survive BT and ET.
struct TextAt {
    double size = 0, scale = 1, rise = 0;
    int mode = 0;
    std::string font;  // the resource name Tf set
    double char_spacing = 0, word_spacing = 0;
    // The operation that began the current line: BT, Tm, Td, TD, T*, or a
    // quote operator (which begins its own line); -1 outside a text object.
    long line_start = -1;
    bool in_text = false;
    Matrix line_matrix;  // Tlm
    // The operations that set Tf, Tc, Tw, Tz and Ts last (-1: never).
    std::array<long, 5> setters{-1, -1, -1, -1, -1};
};
// The text states of some operations of a stream: those asked for, and the
// operation beginning each one's line. Only these are kept, so a stream of a
// million operations is tracked in little memory.
class TextStates {
public:
    // The state before operation `i`; throws std::out_of_range when it was not kept.
    const TextAt& operator[](std::size_t i) const { return at_.at(i); }
    bool has(std::size_t i) const { return at_.count(i) != 0; }

private:
    friend TextStates track_text(const std::vector<Operation>&, const std::unordered_set<std::size_t>&);
    std::unordered_map<std::size_t, TextAt> at_;
};
TextStates track_text(const std::vector<Operation>& ops, const std::unordered_set<std::size_t>& wanted);

// The operations that put the text state `at` in force and then show, in
// invisible mode, the runs of the line before operation `end` (the line's
// start to end - 1), ending with the render mode of `at_end` restored. Used to
// reach a run's exact position without measuring the text before it. The
// states of `end` and of its line's start must have been kept.
void replay_line(const std::vector<Operation>& ops, const TextStates& text, std::size_t end,
                 std::vector<Operation>& out);

// What is written in place of a painting operation to make it paint nothing:
// `n` for a path painting, nothing for Do. A text-showing operation shows no
// glyphs: Tj and TJ become a TJ holding only `advance` when it is given and
// not 0 (the number moving the position as the glyphs did), else an empty
// string or array; ' and " keep their step to the next line (and the
// spacings " sets) with an empty string, followed by that TJ. Throws
// app::CommandError "Operation `{}` is not something that paints." for any
// other operator.
void neutralise_painting(const Operation& op, std::optional<double> advance, std::vector<Operation>& out);
// A text-showing operation shown invisibly (render mode 3, or 7 in a
// clipping mode): it paints nothing but still advances the position, though
// its characters stay in the content.
void hide_text(const Operation& op, const TextAt& text, std::vector<Operation>& out);

bool is_text_showing(const std::string& op);
// The path-painting operators: S s f F f* B B* b b*.
bool is_path_painting(const std::string& op);

// An operation as the edits write it.
Operation make_operation(const char* op, std::vector<Object> operands = {});
// `cm` with the matrix, each entry a real of 32 bits.
Operation cm_operation(const Matrix& m);

// Applies the edits to the page's content (stream none) or to the form stream.
// `raw` as a stream's stored bytes in `data`: Flate-compressed, with the
// Filter entry set in `dict`, when that saves bytes; else as it is.
void set_stream_data(Object& dict, const pdf::Bytes& raw, pdf::Bytes& data);
// Makes `page`'s content one new stream holding `content`, stored as
// set_stream_data stores it. Throws pdf::Error.
void store_page_content(pdf::Document& d, Object page, const std::string& content);

// Throws app::CommandError with the texts of the edit commands.
void apply_page_edits(pdf::Document& d, const Object& page, const std::optional<ObjectId>& stream,
                      const std::vector<PageEdit>& edits);

}  // namespace vellumo::marks
