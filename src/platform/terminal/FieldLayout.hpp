#pragma once

#include <string>

#include "screen/Screen.hpp"
#include "terminal/GlyphSet.hpp"

namespace zep {

// Where the game's 80x25 field stands in a terminal window: in the middle, the odd row or
// column of the remainder going below and to the right. Only the terminal layer knows it; the
// screen model and the game keep their own 1-based coordinates.
struct FieldLayout {
    int rowOffset = 0;              // window rows above the field
    int columnOffset = 0;           // window columns left of the field
    int visibleRows = kScreenRows;  // 24 in a window of 24 rows: the key-label line is dropped
    bool fillsWindow = true;        // no cell of the window lies outside the field
    bool framed = false;            // a one-cell frame around the field fits in the window
    int windowColumns = kScreenColumns;

    // The field's rows end at the window's right edge, so that erasing to the line's end
    // erases nothing beside the field.
    [[nodiscard]] bool reachesRightEdge() const noexcept {
        return columnOffset + kScreenColumns >= windowColumns;
    }
};

// The layout in a window of the given size; a window smaller than the field keeps it at the top
// left (the display shows its message there instead of the field).
FieldLayout layoutOfWindow(int columns, int rows) noexcept;

// The bytes that clear the whole window in the terminal's own default colours and draw the
// dim frame where it fits, a rule's run of one glyph of one byte with REP where `repeats`. They
// leave the attributes dim where there is a frame, and the cursor on the field's first cell after
// it, or at no known place without one.
std::string windowBackdrop(const FieldLayout& layout, GlyphSet glyphs, bool repeats = false);

}  // namespace zep
