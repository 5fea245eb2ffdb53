// The page marks interpreter: a page's content stream, and the form XObjects
// it paints, turned into painted objects ("marks") with their operation ranges,
// boxes and flags, and the statistics of the page's content.
//
// What the interpreter keeps of the PDF state is just enough to place marks and
// to tell visible from invisible painting: the CTM, line width, the two alphas
// and a clipped flag (saved by q/Q), the path under construction, a simple text
// state (reset by BT) and the marked-content stack. It never fails: operands of
// the wrong kind, missing resources and unreadable forms are passed over.
//
// A picture's range (op_start) begins at the clip that belongs to it: clips set
// right before it in its q group (or one holding it) with nothing painted since,
// nothing else painted in that group, overlapping the picture, as office
// programs write a cropped or framed picture (`q x y w h re W n q … cm /Im Do
// Q Q`). Its `ctm` stays the one at the picture. Other clips are left out.
//
// Bounds that a hostile file cannot exceed:
//  - forms are walked at most 8 levels deep, and a form already being walked
//    (one that paints itself, directly or through others) is not entered again;
//  - a page is refused (too_large_text) past kMaxContentBytes
//    decoded bytes, kMaxPageOperations operations interpreted (those of a
//    form counted each time it is painted) or kMaxContentValues values held:
//    a small file of forms that paint each other would otherwise ask for
//    more time and memory than the machine has;
//  - at most kMarkLimit + 1 marks are kept; past that, marks are only counted;
//  - path outlines are thinned to about a thousand points per mark, and to
//    about 16 once the marks kept hold kOutlinePoints points.
//
// Threading: one page walk runs on one thread with the session's document.
#pragma once

#include "app/reply.hpp"
#include "pdf/document.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellumo::marks {

using pdf::Object;
using pdf::ObjectId;
using pdf::Operation;

// [a b c d e f] as in PDF: (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Matrix&) const = default;
};
// M × N: M applied first, then N (a `cm` M inside C makes M × C).
Matrix multiply(const Matrix& m, const Matrix& n);
struct Point {
    double x = 0, y = 0;
};
Point apply(const Matrix& m, double x, double y);

// The first six operands as numbers; none unless there are six numbers.
std::optional<Matrix> matrix_from_operands(const std::vector<Object>& operands);

// The marks of a page past which `objects` is left empty.
inline constexpr std::size_t kMarkLimit = 15000;
// Streams at levels 0 to kMaxLevel are walked (the page is level 0).
inline constexpr int kMaxLevel = 8;
// The outline points of a page's marks past which outlines are sketched.
inline constexpr std::size_t kOutlinePoints = 250'000;
// The decoded bytes of a page's content and of the forms it paints, together,
// past which the page is refused (decoding stops there).
inline constexpr std::size_t kMaxContentBytes = std::size_t{32} << 20;
// The operations of a page, a form's counted each time it is painted, past
// which the page is refused.
inline constexpr std::uint64_t kMaxPageOperations = 1'000'000;
// The values held for a page (operators, operands, the items of arrays and
// dictionaries among them; the forms' included), past which it is refused.
// Held compactly, a value takes up to some 230 bytes (a real of its own),
// numbers and names that repeat much less: a page at the bound of reals that
// all differ reads in some 275 MB all told, most pages in far less.
inline constexpr std::size_t kMaxContentValues = 1'000'000;

// The refusal of a page past one of those bounds:
//  - Bytes: "This page's content is too large to edit: it holds more than 32 MB
//    once decoded."
//  - Operations: "This page's content is too large to edit: it holds more than
//    1,000,000 operations, counting those inside forms each time they are
//    painted."
//  - Values: "This page's content is too large to edit: it holds more than
//    1,000,000 numbers, names and other values."
std::string too_large_text(pdf::LimitError::Bound bound);

// What the reading of one page may still decode and hold.
struct ContentAllowance {
    std::size_t bytes = kMaxContentBytes;
    pdf::ContentBudget held{kMaxPageOperations, kMaxContentValues};
};

// The operations of content (a page's, or a form's), decoded and parsed
// within `allowance`. None when the content cannot be decoded. Throws
// pdf::Error when it cannot be parsed, and app::CommandError with
// too_large_text past the allowance.
std::optional<std::vector<Operation>> read_form_bounded(const Object& form, ContentAllowance& allowance);
std::vector<Operation> read_page_bounded(const Object& page, ContentAllowance& allowance);

struct PageMark {
    std::string kind;  // "path", "text", "image", "shading"
    double bbox[4] = {0, 0, 0, 0};
    std::uint64_t op_start = 0, op_end = 0;
    std::optional<std::string> in_form;
    std::optional<ObjectId> stream_id;
    bool shared = false;
    bool clipped = false;
    bool filled = false;
    std::optional<Matrix> text_matrix;
    // Text shown invisibly (rendering mode 3 or 7, as an OCR layer is):
    // listed so that it can be selected and deleted.
    bool invisible = false;
    std::optional<std::string> xobject;
    Matrix ctm;
    std::vector<std::vector<Point>> outline;
};

struct MarkStats {
    std::uint64_t total_operations = 0, painted_objects = 0, paths = 0, text_runs = 0, images = 0,
                  inline_images = 0, shadings = 0, form_invocations = 0, distinct_forms = 0;
    std::vector<std::string> reused_forms;
    std::uint64_t objects_in_forms = 0, max_q_depth = 0;
    bool has_optional_content = false;
    std::uint64_t invisible_text_runs = 0, invisible_marks = 0;
    std::vector<std::string> unhandled_operators;
    std::vector<std::pair<std::string, std::uint64_t>> operator_counts;
    bool too_many_marks = false;
};

struct PageMarks {
    std::vector<PageMark> objects;
    MarkStats stats;
};

app::Json to_json(const PageMark& m);
app::Json to_json(const MarkStats& s);
app::Json to_json(const PageMarks& p);

// The innermost form a stream's marks belong to.
struct FormContext {
    std::string name;
    ObjectId id;
    bool shared = false;
};

// What one page walk fills.
struct MarkCollector {
    explicit MarkCollector(const pdf::Document& d) : document(d) {}
    const pdf::Document& document;
    std::vector<PageMark> marks;   // at most kMarkLimit + 1 kept
    std::uint64_t marks_made = 0;  // every mark, kept or not
    MarkStats stats;
    std::unordered_set<std::string> unhandled;
    std::unordered_map<std::string, std::uint64_t> operator_counts;
    // How often each form name was painted.
    std::unordered_map<std::string, std::uint64_t> form_names;
    std::unordered_map<ObjectId, std::uint64_t, pdf::ObjectIdHash> form_uses;
    std::unordered_set<ObjectId, pdf::ObjectIdHash> hidden_groups;
    // The forms being walked, outermost first.
    std::vector<ObjectId> form_stack;
    // Operations interpreted, those of forms at each painting.
    std::uint64_t interpreted = 0;
    // The outline points of the marks kept.
    std::size_t outline_points = 0;
    ContentAllowance allowance;
    // Each form's operations, parsed once per page walk (none: unreadable).
    std::unordered_map<ObjectId, std::shared_ptr<const std::vector<Operation>>, pdf::ObjectIdHash> form_cache;
};

// The pre-pass: how often each form is painted (streams at levels 0 to 7).
void count_form_uses(MarkCollector& c, const std::vector<Operation>& ops, const Object& resources, int level);
// The interpreter over one stream.
void collect_page_marks(MarkCollector& c, const std::vector<Operation>& ops, const Object& resources,
                        const std::optional<FormContext>& form, const Matrix& ctm, int level);

// A form's content bytes (filters applied when it has any), at most
// `max_bytes` of them (pdf::LimitError past them); none when they cannot be
// decoded.
std::optional<std::string> form_content_bytes(const Object& form, std::size_t max_bytes = kMaxContentBytes);
// Each polygon keeps its first point, every point whose index is a multiple of
// `step`, and its last point.
std::vector<std::vector<Point>> thin_outlines(const std::vector<std::vector<Point>>& polygons, std::size_t step);
// The object ids of the references in the array under `key` (an array given by
// reference is followed); other elements are passed over.
std::vector<ObjectId> array_reference_ids(const Object& dictionary, std::string_view key);

// A page's resources: its own, else the first found following Parent upwards,
// at most 8 ancestors. Null when there are none.
Object page_resources(const Object& page);
// A page's MediaBox by the same lookup; [0 0 612 792] when there is none.
Object page_media_box(const Object& page);
// The optional-content groups that are off in the default configuration.
std::unordered_set<ObjectId, pdf::ObjectIdHash> hidden_groups(const pdf::Document& d);

// The page's marks and statistics. Throws app::CommandError
// "Could not read page content: {}".
PageMarks read_page_marks_body(const pdf::Document& d, const Object& page);

}  // namespace vellumo::marks
