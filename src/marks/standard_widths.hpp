// The widths of the 14 standard PDF fonts (Helvetica, Times, Courier in four
// faces each, Symbol, ZapfDingbats), by glyph name with each glyph's code in
// the font's built-in encoding (-1: none), and the glyph names of
// WinAnsiEncoding: what a page that names a standard font without its
// widths is measured by. Generated (web/scripts/standard-font-widths.mjs).
#pragma once

#include <cstddef>

namespace vellumo::marks {

struct StandardGlyph {
    const char* name;
    short code;
    short width;  // thousandths of the font size
};

struct StandardFace {
    const char* name;  // the standard name, as "Helvetica-BoldOblique"
    const StandardGlyph* glyphs;
    std::size_t count;
};

extern const StandardFace kStandardFaces[];
extern const std::size_t kStandardFaceCount;
// The glyph name of each code of WinAnsiEncoding; nullptr where it has none.
extern const char* const kWinAnsiNames[256];

}  // namespace vellumo::marks
