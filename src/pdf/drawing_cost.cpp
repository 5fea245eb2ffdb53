/*
 * Estimates how much work drawing a document would take, without drawing it, and turns too high an
 * estimate into an error. Each page's decoded content goes to a small tokenizer that counts
 * operators; a Do operator leads on to the form it names, which is tokenized the same way, so the
 * two methods call each other down the nesting of forms. One Measure serves all the pages, because
 * its memory of measured forms and seen images is what keeps the walk short and tells a repeated
 * image from a new one.
 */
#include "pdf/drawing_cost.hpp"

#include "app/reply.hpp"
#include "platform/format.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace vellumo::pdf {

namespace {

constexpr bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}
constexpr bool is_delimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// The cost of one content stream, forms included, relative to where it is drawn.
struct Cost {
    std::uint64_t operations = 0, form_drawings = 0, saved_states = 0;
    std::uint64_t image_samples = 0;  // the samples of every image drawn, each time it is drawn
    // 0 when the stream draws no form, 1 for a form drawn straight from a page.
    std::size_t form_nesting = 0;
    bool oversized = false;  // a content stream decoded past kMaxContentBytes
};

// Figures stop at one past their limit, so sums of them cannot overflow.
std::uint64_t capped_add(std::uint64_t a, std::uint64_t b, std::uint64_t cap) {
    // The bare sum has to fit before it is cut, and it does, as both inputs are at most 2^62 + 1.
    // With a cap of 5,000,000, adding 10 to 4,999,999 gives 5,000,001, which still compares as
    // past the limit.
    return std::min(a + b, cap + 1);
}

class Measure {
public:
    // Reads the stream token by token, i being the next unread byte. The nesting passed in is the
    // level of this stream itself, 0 for a page, and a form it draws is measured one level deeper.
    Cost stream_cost(std::string_view content, const Object& resources, std::size_t nesting) {
        Cost cost;
        std::uint64_t depth = 0;
        std::string last_name;
        std::size_t i = 0;
        const std::size_t n = content.size();
        auto regular_token = [&] {
            const std::size_t b = i;
            while (i < n && !is_space(content[i]) && !is_delimiter(content[i])) ++i;
            return content.substr(b, i - b);
        };
        // One figure past its limit ends the scan, and the rest of the stream goes uncounted. An
        // unfinished string can leave i beyond n, which this condition takes as the end.
        while (i < n && cost.operations <= kMaxDrawingOperations && cost.form_drawings <= kMaxFormDrawings &&
               cost.saved_states <= kMaxSavedStates && cost.image_samples <= kSampleCap) {
            const unsigned char c = content[i];
            if (is_space(c)) {
                ++i;
            } else if (c == '%') {
                while (i < n && content[i] != '\n' && content[i] != '\r') ++i;
            } else if (c == '(') {
                // Parentheses nest inside a string: for (a(b)c) the count runs 1, 2, 1, 0 and the
                // scan stops at the last one. A backslash skips the byte after it, so an escaped
                // parenthesis is not counted.
                int open = 0;
                for (; i < n; ++i) {
                    if (content[i] == '\\')
                        ++i;
                    else if (content[i] == '(')
                        ++open;
                    else if (content[i] == ')' && --open == 0)
                        break;
                }
                ++i;
            } else if (c == '<' && i + 1 < n && content[i + 1] == '<') {
                // Tested before the single '<', which would otherwise swallow the start of a
                // dictionary as a hexadecimal string. Only the marks are skipped; the entries
                // inside go through the loop as ordinary tokens.
                i += 2;
            } else if (c == '>' && i + 1 < n && content[i + 1] == '>') {
                i += 2;
            } else if (c == '<') {
                while (i < n && content[i] != '>') ++i;
                ++i;
            } else if (c == '/') {
                ++i;
                // Each name replaces the one before, so at Do this holds the operand written just
                // ahead of it.
                last_name = std::string(regular_token());
            } else if (is_delimiter(c)) {
                ++i;
            } else {
                const std::string_view word = regular_token();
                if (word.empty()) {
                    ++i;
                    continue;
                }
                const unsigned char first = word.front();
                // Numbers and the three constants are operands. In "1 0 0 1 72 720 cm" only cm
                // gets past these two lines, so the whole counts as one operation.
                if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') continue;
                if (word == "true" || word == "false" || word == "null") continue;
                ++cost.operations;
                if (word == "q") {
                    // For q q Q q the depth goes 1, 2, 1, 2 and the figure is 2.
                    cost.saved_states = std::max(cost.saved_states, ++depth);
                } else if (word == "Q") {
                    // A Q with no open q is ignored, as the unsigned depth would otherwise wrap to
                    // a huge number.
                    if (depth) --depth;
                } else if (word == "BI") {
                    // The inline image's data ends at "EI" standing alone.
                    const std::size_t data = content.find("ID", i);
                    // Image bytes can look like operators, so the scan jumps past them and the
                    // image counts as the one operation BI. With no ID, or no EI after it, the
                    // rest of the stream is skipped.
                    std::size_t end = data == std::string_view::npos ? n : data + 2;
                    for (; end + 1 < n; ++end)
                        if (content[end] == 'E' && content[end + 1] == 'I' && is_space(content[end - 1]) &&
                            (end + 2 == n || is_space(content[end + 2])))
                            break;
                    i = std::min(n, end + 2);
                } else if (word == "Do") {
                    const Object xobject = resources.get("XObject").get(last_name);
                    // An object is an image or a form, and the measure for the other kind gives
                    // zeros, so both are called without asking which it is.
                    cost.image_samples = capped_add(cost.image_samples, image_samples(xobject), kSampleCap);
                    const Cost form = form_cost(xobject, resources, nesting + 1);
                    cost.image_samples = capped_add(cost.image_samples, form.image_samples, kSampleCap);
                    cost.operations = capped_add(cost.operations, form.operations, kMaxDrawingOperations);
                    cost.form_drawings = capped_add(cost.form_drawings, form.form_drawings, kMaxFormDrawings);
                    // The form's saves come on top of those open here: a form 4 deep drawn at
                    // depth 3 makes 7.
                    cost.saved_states =
                        std::max(cost.saved_states, std::min(depth + form.saved_states, kMaxSavedStates + 1));
                    cost.form_nesting = std::max(cost.form_nesting, form.form_nesting);
                    cost.oversized = cost.oversized || form.oversized;
                }
            }
        }
        return cost;
    }

    // The samples of the distinct images drawn: each is decoded once in any case.
    std::uint64_t distinct_samples() const { return distinct_samples_; }

    // Past this the sum stops growing (one past the limit of repeats plus
    // everything counted once).
    static constexpr std::uint64_t kSampleCap = std::uint64_t{1} << 62;

private:
    // An image XObject's Width × Height, counted once among the distinct ones.
    std::uint64_t image_samples(const Object& xobject) {
        if (!xobject.is_stream() || !xobject.get("Subtype").is_name("Image")) return 0;
        const auto side = [&](const char* key) -> std::uint64_t {
            const auto v = xobject.get(key).number_value();
            // A side that is missing, not a number or below 1 counts as 0 and makes the product 0;
            // the negated test catches NaN as well.
            if (!v || !(*v >= 1)) return 0;
            return *v >= 2147483648.0 ? std::uint64_t{1} << 31 : static_cast<std::uint64_t>(*v);
        };
        const std::uint64_t samples = side("Width") * side("Height");  // at most 2^62: sums with the cap fit
        // The insertion succeeds only the first time an id is met: a 1000 by 500 image met three
        // times adds 500,000 here once, while each call returns 500,000.
        if (!xobject.is_reference() || images_.insert(xobject.id()).second)
            distinct_samples_ = capped_add(distinct_samples_, samples, kSampleCap);
        return samples;
    }

    // Returns the figures for one drawing of a form. An indirect form is scanned once and later
    // drawings take the stored result, which makes doubling chains cheap: of three forms, each but
    // the last drawing the next twice, the innermost gives 1 drawing, the middle one 1 + 2 × 1 = 3
    // and the outer one 1 + 2 × 3 = 7. A form without a Resources dictionary looks names up in
    // those of the stream that draws it.
    Cost form_cost(const Object& xobject, const Object& inherited, std::size_t nesting) {
        if (!xobject.is_stream() || !xobject.get("Subtype").is_name("Form")) return {};
        Cost cost;
        cost.form_drawings = 1;
        cost.form_nesting = nesting;
        // This bounds the recursion. A form at level 65 still reports its level, which is how
        // check_drawing_cost learns that the limit was passed.
        if (nesting > kMaxFormNesting) return cost;
        const ObjectId id = xobject.id();
        const bool indirect = xobject.is_reference();
        if (indirect) {
            if (auto known = known_.find(id); known != known_.end()) return known->second;
            if (!drawing_.insert(id).second) return cost;  // a form that draws itself
        }
        const Object own = xobject.get("Resources");
        std::optional<Bytes> data;
        try {
            data = xobject.decoded_data(kMaxContentBytes);
        } catch (const LimitError&) {
            // With data left empty, the form counts as one drawing without contents, and the flag
            // carries the refusal up to the page.
            cost.oversized = true;
        }
        if (data) {
            const std::string_view content(reinterpret_cast<const char*>(data->data()), data->size());
            const Cost inside = stream_cost(content, own.is_dictionary() ? own : inherited, nesting);
            cost.operations = inside.operations;
            cost.image_samples = inside.image_samples;
            cost.form_drawings = capped_add(1, inside.form_drawings, kMaxFormDrawings);
            cost.saved_states = inside.saved_states;
            cost.form_nesting = std::max(nesting, inside.form_nesting);
            cost.oversized = inside.oversized;
        }
        if (indirect) {
            drawing_.erase(id);
            // Nesting is relative to where the form is first met; a form met
            // again elsewhere reuses its figures.
            known_.emplace(id, cost);
        }
        return cost;
    }

    std::map<ObjectId, Cost> known_;
    std::set<ObjectId> drawing_;
    std::set<ObjectId> images_;
    // Grows across all pages, so an image first met on an earlier page counts as repeated on a
    // later one.
    std::uint64_t distinct_samples_ = 0;
};

}  // namespace

DrawingCost drawing_cost(const Document& doc) {
    DrawingCost total;
    Measure measure;
    std::uint64_t samples = 0;
    std::vector<Object> pages;
    try {
        pages = doc.pages();
    } catch (const Error&) {
        return total;
    }
    for (const auto& page : pages) {
        // Resources may be inherited from the page tree.
        Object resources = page.get("Resources");
        // The nearest ancestor with a Resources dictionary wins.
        for (Object up = page.get("Parent"); !resources.is_dictionary() && up.is_dictionary(); up = up.get("Parent"))
            resources = up.get("Resources");
        std::string content;
        try {
            content = page_content(page, kMaxContentBytes);
        } catch (const LimitError&) {
            total.oversized_content = true;
            break;
        }
        const Cost cost = measure.stream_cost(content, resources, 0);
        total.oversized_content = total.oversized_content || cost.oversized;
        total.operations = capped_add(total.operations, cost.operations, kMaxDrawingOperations);
        total.form_drawings = capped_add(total.form_drawings, cost.form_drawings, kMaxFormDrawings);
        // Saved states and nesting take the highest page rather than a sum, since each page starts
        // again at depth 0.
        total.saved_states = std::max(total.saved_states, cost.saved_states);
        total.form_nesting = std::max(total.form_nesting, cost.form_nesting);
        samples = capped_add(samples, cost.image_samples, Measure::kSampleCap);
        // A 1000 by 1000 image on three pages gives 3,000,000 samples drawn and 1,000,000
        // distinct, so 2,000,000 repeated. Both figures run from the first page on, so this is
        // worked out afresh instead of added up.
        total.repeated_image_samples = samples - std::min(samples, measure.distinct_samples());
        // Only the running sums end the walk early; a page past the limit on saved states or
        // nesting does not.
        if (total.operations > kMaxDrawingOperations || total.form_drawings > kMaxFormDrawings ||
            total.repeated_image_samples > kMaxRepeatedImageSamples)
            break;
    }
    return total;
}

// Reports the first limit passed, in the order of the tests, even when several are. A figure equal
// to its limit is accepted.
void check_drawing_cost(const Document& doc, std::string_view refused) {
    const DrawingCost c = drawing_cost(doc);
    if (c.form_drawings > kMaxFormDrawings)
        throw app::CommandError(vellumo::format(
            "{}: the pages draw their forms more than {} times (forms within forms)", refused, kMaxFormDrawings));
    if (c.operations > kMaxDrawingOperations)
        throw app::CommandError(
            vellumo::format("{}: the pages have more than {} drawing operations", refused, kMaxDrawingOperations));
    // The message holds the number at ten times the limit: 5,500,000,000 samples read as 5500
    // million, but anything from 40,000,000,000 up reads as 40000 million.
    if (c.repeated_image_samples > kMaxRepeatedImageSamples)
        throw app::CommandError(vellumo::format(
            "{}: the pages draw their images over and over, {} million image samples beyond each image's first drawing "
            "(at most {} million)",
            refused, std::min(c.repeated_image_samples, kMaxRepeatedImageSamples * 10) / 1'000'000,
            kMaxRepeatedImageSamples / 1'000'000));
    if (c.saved_states > kMaxSavedStates)
        throw app::CommandError(
            vellumo::format("{}: the graphics state is saved more than {} times over", refused, kMaxSavedStates));
    if (c.oversized_content)
        throw app::CommandError(vellumo::format("{}: a page's content decodes to more than {} MiB", refused,
                                                kMaxContentBytes / (1024 * 1024)));
    if (c.form_nesting > kMaxFormNesting)
        throw app::CommandError(
            vellumo::format("{}: forms are drawn within forms more than {} levels deep", refused, kMaxFormNesting));
}

}  // namespace vellumo::pdf
