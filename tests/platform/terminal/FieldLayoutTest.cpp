#include <gtest/gtest.h>

#include <string>

#include "fakes/MiniTerminal.hpp"
#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"

namespace zep {
namespace {

using fakes::MiniTerminal;

TEST(FieldLayout, TheFieldStandsInTheMiddleFramedWhereTheFrameFits) {
    struct Case {
        int columns;
        int rows;
        int rowOffset;
        int columnOffset;
        int visibleRows;
        bool fillsWindow;
        bool framed;
    };
    const Case cases[] = {
        {80, 25, 0, 0, 25, true, false},   {80, 24, 0, 0, 24, true, false},
        {81, 26, 0, 0, 25, false, false},  {82, 26, 0, 1, 25, false, false},
        {81, 27, 1, 0, 25, false, false},  {82, 27, 1, 1, 25, false, true},
        {100, 30, 2, 10, 25, false, true}, {101, 31, 3, 10, 25, false, true},
        {120, 40, 7, 20, 25, false, true}, {100, 24, 0, 10, 24, false, false},
        {60, 20, 0, 0, 20, true, false},
    };
    for (const Case& c : cases) {
        const FieldLayout layout = layoutOfWindow(c.columns, c.rows);
        EXPECT_EQ(layout.rowOffset, c.rowOffset) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.columnOffset, c.columnOffset) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.visibleRows, c.visibleRows) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.fillsWindow, c.fillsWindow) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.framed, c.framed) << c.columns << "x" << c.rows;
    }
}

// The glyphs of a frame: its top-left corner, its rules and its sides.
struct FrameGlyphs {
    const char* corner;
    const char* horizontal;
    const char* vertical;
};

// What a backdrop shows at a cell: a blank, or where the field is framed the frame's rule, side
// or corner; the corners but the top-left one are taken as `shown` here and checked apart.
std::string backdropGlyphAt(const FieldLayout& layout, const FrameGlyphs& frame, int row,
                            int column, const std::string& shown) {
    const int top = layout.rowOffset;
    const int bottom = top + kScreenRows + 1;
    const int left = layout.columnOffset;
    const int right = left + kScreenColumns + 1;
    const bool onRule = (row == top || row == bottom) && column > left && column < right;
    const bool onSide = (column == left || column == right) && row > top && row < bottom;
    const bool corner = (row == top || row == bottom) && (column == left || column == right);
    std::string expected = " ";
    if (layout.framed && onRule) expected = frame.horizontal;
    if (layout.framed && onSide) expected = frame.vertical;
    if (layout.framed && corner) expected = row == top && column == left ? frame.corner : shown;
    return expected;
}

// The frame's glyphs at the field's edge, dim, and every other cell a blank in the terminal's
// own colours, the field's too (the painter draws it next); with a frame, the cursor is left on
// the field's first cell. The rules' runs of one glyph may go out as REP, and the right side
// may stand in the window's last column (82 columns).
TEST(WindowBackdrop, ClearsTheWindowInItsDefaultColoursAndFramesTheField) {
    struct Case {
        GlyphSet glyphs;
        int columns;
        int rows;
        bool repeats;
        FrameGlyphs frame;
    };
    for (const Case& c : {Case{GlyphSet::Unicode, 100, 30, false, {"┌", "─", "│"}},
                          Case{GlyphSet::Unicode, 100, 30, true, {"┌", "─", "│"}},
                          Case{GlyphSet::Ascii, 82, 27, false, {"+", "-", "|"}},
                          Case{GlyphSet::Unicode, 82, 27, true, {"┌", "─", "│"}},
                          Case{GlyphSet::Unicode, 81, 26, true, {nullptr, nullptr, nullptr}}}) {
        const std::string name = std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                                 (c.repeats ? " repeating" : "");
        const FieldLayout layout = layoutOfWindow(c.columns, c.rows);
        MiniTerminal terminal(c.rows, c.columns);
        terminal.feed("\x1b[?7l\x1b[0;31;44m");
        terminal.feed(windowBackdrop(layout, c.glyphs, c.repeats));
        EXPECT_TRUE(terminal.problems().empty()) << terminal.problems()[0] << " " << name;
        const int top = layout.rowOffset;
        const int bottom = top + kScreenRows + 1;
        const int left = layout.columnOffset;
        const int right = left + kScreenColumns + 1;
        for (int row = 1; row <= c.rows; ++row) {
            for (int column = 1; column <= c.columns; ++column) {
                const MiniTerminal::Cell& cell = terminal.at(row, column);
                const std::string expected =
                    backdropGlyphAt(layout, c.frame, row, column, cell.glyph);
                ASSERT_EQ(cell.glyph, expected) << row << "," << column << " " << name;
                ASSERT_EQ(cell.background, 49) << row << "," << column << " " << name;
                ASSERT_EQ(cell.dim, expected != " ") << row << "," << column << " " << name;
            }
        }
        if (layout.framed && c.glyphs == GlyphSet::Unicode) {
            EXPECT_EQ(terminal.text(bottom, left, left + 2), "└──") << name;
            EXPECT_EQ(terminal.text(top, right - 1, right), "─┐") << name;
            EXPECT_EQ(terminal.text(bottom, right, right), "┘") << name;
        }
        if (layout.framed) {
            EXPECT_EQ(terminal.cursorRow(), top + 1) << name;
            EXPECT_EQ(terminal.cursorColumn(), left + 1) << name;
        }
    }
}

}  // namespace
}  // namespace zep
