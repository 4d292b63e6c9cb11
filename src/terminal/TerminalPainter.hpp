#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/Screen.hpp"
#include "terminal/TerminalSession.hpp"

namespace zep {

// The UTF-8 bytes that show a code page 437 code as its glyph; never a control byte.
std::string_view glyphBytes(std::uint8_t code) noexcept;

// The SGR parameters for an attribute byte, e.g. "5;31;40" for blinking red on black.
std::string sgrParameters(std::uint8_t attribute);

// Turns the screen model into the bytes that bring a terminal from what it shows to what the
// model holds. It keeps a front buffer of the terminal's cells, the terminal's cursor and its
// current attributes, so that only changed cells are sent and each costs as few bytes as it
// can. No I/O: the caller writes the bytes.
class TerminalPainter {
public:
    explicit TerminalPainter(TerminalDialect dialect = TerminalDialect::Xterm) noexcept;

    // The terminal's content, cursor and attributes are unknown: the next paint redraws all.
    void invalidate() noexcept;
    // How many model rows the terminal shows (24 or 25); fewer rows drop the key-label line.
    void setVisibleRows(int rows) noexcept;
    [[nodiscard]] int visibleRows() const noexcept { return visibleRows_; }

    // The bytes for this frame; empty when the terminal already shows the model. The returned
    // view stays valid until the next call.
    std::string_view paint(const Screen& screen);

private:
    struct Cursor {
        int row = 0;     // 0: unknown
        int column = 0;  // 0: unknown (also after writing the last column)
    };

    void paintRow(const Screen& screen, int row);
    void putCell(int row, int column, const Cell& cell);
    void moveTo(int row, int column);
    void setAttribute(std::uint8_t attribute);
    void showCursor(const Screen& screen);
    void appendCursorMove(int row, int column);

    TerminalDialect dialect_;
    std::array<ScreenRow, kScreenRows> front_{};
    bool frontKnown_ = false;
    Cursor cursor_;
    int attribute_ = -1;  // -1: unknown
    CursorShape shape_ = CursorShape::Hidden;
    int cursorVisible_ = -1;  // -1: unknown
    bool shapeKnown_ = false;
    int visibleRows_ = kScreenRows;
    std::string out_;
};

}  // namespace zep
