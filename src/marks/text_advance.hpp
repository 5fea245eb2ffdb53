// How far a text-showing operation moves the text position, read from the
// widths its font lists: what a deleted run needs so that the runs after it
// on its line stay where they were (the run is replaced by a TJ holding only
// the number that moves as far as its glyphs did).
//
// Fonts read: simple fonts (Type1, MMType1, TrueType, Type3) by Widths,
// FirstChar and the descriptor's MissingWidth, the standard Courier faces by
// their fixed width when they list none, and the other standard fonts (and
// Arial, Times New Roman and Courier New by their names) by the standard
// widths through their Encoding (StandardEncoding, WinAnsiEncoding, the
// first half of MacRomanEncoding, Differences) when they list none; composite fonts (Type0) by their
// descendant's W and DW (W2 and DW2 when written vertically), with the
// Identity-H and Identity-V encodings or an embedded CMap's code space and
// CID mappings. Anything else is not known, and the callers say so.
//
// Threading: works on the session's document under its lock.
#pragma once

#include "marks/page_objects.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellumo::marks {

struct TextAt;

class FontMetrics;

// The metrics of the fonts of one resources dictionary, each read once.
class FontWidths {
public:
    explicit FontWidths(Object resources);
    ~FontWidths();
    FontWidths(const FontWidths&) = delete;
    FontWidths& operator=(const FontWidths&) = delete;

    // The TJ number (thousandths of the font size, negative to move forward)
    // that moves the text position as far as `op` does in the text state `t`;
    // none when the font's widths are not known. `op` is Tj, TJ, ' or ".
    std::optional<double> shown_as_number(const Operation& op, const TextAt& t);

    // The codes of `bytes` shown in the font of resource name `font`, each
    // with its advance per unit of font size (negative down a vertical
    // column) and whether word spacing applies to it; false when the font's
    // widths are not known.
    struct ShownCode {
        std::size_t offset = 0, length = 0;
        double advance = 0;
        bool word = false;
    };
    bool codes(const std::string& font, const std::string& bytes, std::vector<ShownCode>& out);
    // Whether the font is written vertically (its widths then run down the column).
    bool vertical(const std::string& font);

private:
    const FontMetrics* metrics(const std::string& name);
    Object resources_;
    std::unordered_map<std::string, std::unique_ptr<FontMetrics>> fonts_;
};

// Whether text shown after operation `i` on the same line (by Tj or TJ
// before any operation that sets the line anew, up to operation `last`)
// starts where operation `i` left the position.
bool line_continues_after(const std::vector<Operation>& ops, std::size_t i, std::size_t last);

}  // namespace vellumo::marks
