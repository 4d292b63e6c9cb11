#include "terminal/FieldLayout.hpp"

#include <algorithm>
#include <string_view>

#include "terminal/Sequences.hpp"

namespace zep {
namespace {

struct FrameGlyphs {
    std::string_view topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr FrameGlyphs kBoxDrawing = {"┌", "┐", "└", "┘", "─", "│"};
constexpr FrameGlyphs kSevenBit = {"+", "+", "+", "+", "-", "|"};

void appendRule(std::string& out, const FrameGlyphs& glyphs, std::string_view left,
                std::string_view right, bool repeats) {
    out += left;
    out += glyphs.horizontal;
    // REP repeats a glyph of one byte, as terminfo states it; tmux (3.3) writes a box-drawing
    // glyph once and ignores the repeat, even where TERM names a terminal that has it.
    if (repeats && glyphs.horizontal.size() == 1) {
        sequences::appendCsiCount(out, kScreenColumns - 1, sequences::kRepeatGlyph);
    } else {
        for (int column = 2; column <= kScreenColumns; ++column)
            out += glyphs.horizontal;
    }
    out += right;
}

}  // namespace

FieldLayout layoutOfWindow(int columns, int rows) noexcept {
    FieldLayout layout;
    layout.visibleRows = std::clamp(rows, 1, kScreenRows);
    layout.columnOffset = std::max(columns - kScreenColumns, 0) / 2;
    layout.rowOffset = std::max(rows - kScreenRows, 0) / 2;
    layout.fillsWindow = columns <= kScreenColumns && rows <= kScreenRows;
    layout.framed = columns >= kScreenColumns + 2 && rows >= kScreenRows + 2;
    layout.windowColumns = std::max(columns, 1);
    return layout;
}

std::string windowBackdrop(const FieldLayout& layout, GlyphSet glyphs, bool repeats) {
    std::string out(sequences::kEraseInDefaultColours.view());
    if (!layout.framed) return out;
    const FrameGlyphs& frame = glyphs == GlyphSet::Unicode ? kBoxDrawing : kSevenBit;
    // The frame's cells, in window coordinates: the rows and columns next to the field's.
    const int top = layout.rowOffset;
    const int bottom = layout.rowOffset + kScreenRows + 1;
    const int left = layout.columnOffset;
    const int right = layout.columnOffset + kScreenColumns + 1;
    out += sequences::kDim;
    sequences::appendCursorPosition(out, top, left);
    appendRule(out, frame, frame.topLeft, frame.topRight, repeats);
    // Down the right side: a glyph leaves the cursor just right of it, so a row down and a step
    // back reach the next cell; in the window's last column the place it leaves is the
    // terminal's own, and each cell is reached by its position.
    for (int row = top + 1; row < bottom; ++row) {
        if (right == layout.windowColumns) {
            sequences::appendCursorPosition(out, row, right);
        } else {
            out += sequences::kIndex;
            out += '\b';
        }
        out += frame.vertical;
    }
    sequences::appendCursorPosition(out, bottom, left);
    appendRule(out, frame, frame.bottomLeft, frame.bottomRight, repeats);
    // Up the left side, so that its last glyph leaves the cursor on the field's first cell.
    sequences::appendCursorPosition(out, bottom - 1, left);
    for (int row = bottom - 1; row > top; --row) {
        if (row < bottom - 1) {
            out += sequences::kReverseIndex;
            out += '\b';
        }
        out += frame.vertical;
    }
    return out;
}

}  // namespace zep
