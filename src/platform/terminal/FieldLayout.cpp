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
                std::string_view right) {
    out += left;
    for (int column = 1; column <= kScreenColumns; ++column)
        out += glyphs.horizontal;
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
    return layout;
}

std::string windowBackdrop(const FieldLayout& layout, GlyphSet glyphs) {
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
    appendRule(out, frame, frame.topLeft, frame.topRight);
    for (int row = top + 1; row < bottom; ++row) {
        sequences::appendCursorPosition(out, row, left);
        out += frame.vertical;
        sequences::appendCursorPosition(out, row, right);
        out += frame.vertical;
    }
    sequences::appendCursorPosition(out, bottom, left);
    appendRule(out, frame, frame.bottomLeft, frame.bottomRight);
    out += sequences::kResetAttributes;
    return out;
}

}  // namespace zep
