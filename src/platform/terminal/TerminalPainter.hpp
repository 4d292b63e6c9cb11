#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/TerminalCapabilities.hpp"

namespace zep {

// The SGR parameters for an attribute byte, e.g. "5;31;40" for blinking red on black.
std::string sgrParameters(std::uint8_t attribute);

// Turns the screen model into the bytes that bring a terminal from what it shows to what the
// model holds. It keeps a front buffer of the terminal's cells, the terminal's cursor and its
// current attributes, so that only changed cells are sent and each costs as few bytes as it
// can. In a window larger than the field, a redraw first clears the window around it and
// frames it. Where the terminal erases in the background colour, a frame that changes most of
// the field (the first, a clear, a redraw) erases it in the game's background and then writes
// only the cells that are not blank: the whole window where the field fills it, else row by
// row, with ECH or with an erase to the line's end where the field reaches the window's right
// edge. Every cell and cursor move lands inside the field, wherever the layout puts it in the
// window. No I/O: the caller writes the bytes.
class TerminalPainter {
public:
    explicit TerminalPainter(TerminalCapabilities capabilities = {},
                             GlyphSet glyphs = GlyphSet::Unicode);

    // The terminal's content, cursor and attributes are unknown: the next paint redraws all.
    void invalidate() noexcept;
    // Where the field stands in the window and how many of its rows show (24 or 25; fewer rows
    // drop the key-label line). Redraws all at the next paint.
    void setLayout(const FieldLayout& layout) noexcept;
    // The next paint clears the whole window (beyond the game's 80x25 too) before it draws.
    [[nodiscard]] bool clearsWindow() const noexcept {
        return backdropDue_ || (erasesField() && layout_.fillsWindow);
    }

    // Whether any frame so far has set the cursor's shape.
    [[nodiscard]] bool hasSetCursorShape() const noexcept { return shapeSet_; }

    // The bytes for this frame; empty when the terminal already shows the model. The returned
    // view stays valid until the next call.
    std::string_view paint(const Screen& screen);

private:
    struct Cursor {
        int row = 0;     // 0: unknown
        int column = 0;  // 0: unknown (also after writing the last column)
    };

    // The terminal can erase the field's cells in a background of the game's choice.
    [[nodiscard]] bool erasesField() const noexcept {
        return capabilities_.erasesInBackground &&
               (layout_.fillsWindow || capabilities_.erasesCharacters ||
                layout_.reachesRightEdge());
    }
    [[nodiscard]] bool erasingPays(const Screen& screen) const;
    void paintBackdrop();
    void eraseAll(const Screen& screen);
    void eraseFieldRows();
    void paintRow(const Screen& screen, int row);
    void bridgeTo(const ScreenRow& front, int row, int column);
    void putCell(int row, int column, const Cell& cell);
    void moveTo(int row, int column);
    void setAttribute(std::uint8_t attribute);
    void showCursor(const Screen& screen);
    void hideCursor();
    // Draws the cell under the cursor marked for its shape, and puts the cell back as it is
    // when the next frame begins.
    void markCursorCell(const Screen& screen, CursorShape shape);
    void unmarkCursorCell();
    // The marked cell is still the cursor's, in the same shape, and shows what the model holds.
    [[nodiscard]] bool markStays(const Screen& screen) const;
    void appendCursorMove(int row, int column);

    TerminalCapabilities capabilities_;
    GlyphSet glyphs_;
    std::array<ScreenRow, kScreenRows> front_{};
    bool frontKnown_ = false;
    bool backdropDue_ = false;  // the window around the field is to be cleared and framed
    Cursor cursor_;
    int attribute_ = -1;  // -1: unknown
    CursorShape shape_ = CursorShape::Hidden;
    int cursorVisible_ = -1;  // -1: unknown
    bool shapeKnown_ = false;
    bool shapeSet_ = false;
    Cursor markedCell_;  // row 0: none
    CursorShape markedShape_ = CursorShape::Hidden;
    FieldLayout layout_;
    std::string out_;
};

}  // namespace zep
