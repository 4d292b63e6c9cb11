#pragma once

#include <string_view>

#include "screen/Screen.hpp"
#include "terminal/Sequences.hpp"

namespace zep {

// What the terminal is to look like when the program gives it back.
struct ExitLook {
    // A sequence may have been cut short (a signal came during a write, or the output still
    // queued was discarded): CAN goes first.
    bool cancel = false;
    // Leaves the alternate screen (terminfo "rmcup"); empty where the program drew on the
    // shell's screen. The terminal puts the shell's cursor back itself.
    std::string_view leaveScreen{};
    // The terminal may have ignored the alternate screen: the cursor is placed after leaving
    // it, as without one.
    bool placeAfterLeaving = false;
    // Where the cursor is to stand on the shell's screen, in window coordinates; 0: where it is.
    // `wrapPending`: after the last column, so the row below.
    int row = 0;
    int column = 0;
    bool wrapPending = false;
    // Whether the program ever set the cursor's shape; only then is one sent.
    bool shapeChanged = false;
    // The terminal's own cursor style (a DECSCUSR number) when it said; -1: unknown, and
    // `cursorReset` (its default shape, possibly none) is sent instead.
    int cursorStyle = -1;
    std::string_view cursorReset{};
};

// Appends the bytes that put a terminal back: CAN where a sequence may have been cut, so that a
// terminal abandons it instead of taking the restore as the rest of it; normal attributes; the
// shell's screen again, or (and, where that may not have been there) the cursor at the exit
// position, from the pending-wrap column to column 1 of the row below (scrolling on the last
// row; the line feed goes out after cooked mode is back, and from column 1 it needs no carriage
// return); the cursor style, if the program set
// one; autowrap on, cursor visible. Async-signal-safe with a SignalSafeText.
template <class Text>
constexpr void appendRestore(Text& out, const ExitLook& look) {
    if (look.cancel) out.append(sequences::kCancel);
    out.append(sequences::kResetAttributes);
    if (!look.leaveScreen.empty()) out.append(look.leaveScreen);
    if ((look.leaveScreen.empty() || look.placeAfterLeaving) && look.row > 0 && look.column > 0) {
        if (look.wrapPending) {
            sequences::appendCsiNumber(out, look.row, sequences::kCursorPosition);
            out.append("\n");
        } else {
            sequences::appendCursorPosition(out, look.row, look.column);
        }
    }
    if (look.shapeChanged && look.cursorStyle >= 0) {
        sequences::appendCursorStyle(out, look.cursorStyle);
    } else if (look.shapeChanged) {
        out.append(look.cursorReset);
    }
    out.append(sequences::kLeaveModes.view());
}

}  // namespace zep
