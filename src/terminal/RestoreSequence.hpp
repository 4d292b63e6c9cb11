#pragma once

#include <string_view>

#include "screen/Screen.hpp"
#include "terminal/Sequences.hpp"

namespace zep {

// What the terminal is to look like when the program gives it back.
struct ExitLook {
    // Where the cursor is to stand (row 1-25, column 1-81); 0: where it is.
    int row = 0;
    int column = 0;
    // The terminal's own cursor style (a DECSCUSR number) when it said; -1: unknown, and
    // `cursorReset` (its default shape, possibly none) is sent instead.
    int cursorStyle = -1;
    std::string_view cursorReset{};
};

// Appends the bytes that put a terminal back: CAN first, so that a terminal abandons an escape
// sequence a signal cut in half instead of taking the restore as the rest of it; normal
// attributes; the cursor at the exit position, from the pending-wrap column to column 1 of the
// row below (scrolling on the last row; the line feed goes out after cooked mode is back, and
// from column 1 it needs no carriage return); the cursor style; autowrap on, cursor visible.
// Async-signal-safe with a SignalSafeText.
template <class Text>
constexpr void appendRestore(Text& out, const ExitLook& look) {
    out.append(sequences::kCancel);
    out.append(sequences::kResetAttributes);
    if (look.row > 0 && look.column > 0) {
        if (look.column >= kPendingWrapColumn) {
            sequences::appendCsiNumber(out, look.row, sequences::kCursorPosition);
            out.append("\n");
        } else {
            sequences::appendCursorPosition(out, look.row, look.column);
        }
    }
    if (look.cursorStyle >= 0) {
        sequences::appendCursorStyle(out, look.cursorStyle);
    } else {
        out.append(look.cursorReset);
    }
    out.append(sequences::kLeaveModes.view());
}

}  // namespace zep
