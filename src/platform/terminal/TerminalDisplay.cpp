#include "terminal/TerminalDisplay.hpp"

#include <optional>

#include "terminal/PauseNotice.hpp"
#include "terminal/Sequences.hpp"
#include "terminal/TooSmallNotice.hpp"

namespace zep {

bool TerminalDisplay::fitsGame(TerminalSize size) noexcept {
    return size.columns >= kScreenColumns && size.rows >= kMinimumWindowRows;
}

TerminalDisplay::TerminalDisplay(TerminalSession& session, GlyphSet glyphs)
    : session_(session), painter_(session.capabilities(), glyphs) {
    adoptSize();
}

void TerminalDisplay::present(const Screen& screen) {
    last_ = &screen;
    if (TerminalSession::takeResize()) adoptSize();
    if (!fitsGame(size_)) waitUntilLargeEnough();
    if (clearFirst_ && !painter_.clearsWindow()) {
        // Whatever the message left behind goes (a painter that clears the window does that
        // itself, and frames the field in a larger one).
        send(sequences::kClearScreen.view());
    }
    clearFirst_ = false;
    send(painter_.paint(screen));
    if (!shapeNoted_ && painter_.hasSetCursorShape()) {
        session_.noteCursorShapeSet();
        shapeNoted_ = true;
    }
}

void TerminalDisplay::beep() {
    send(sequences::kBell);
}

void TerminalDisplay::refreshIfResized() {
    if (last_ != nullptr && TerminalSession::takeResize()) redraw();
}

// A new layout forgets what the terminal shows, so the whole screen goes out again.
void TerminalDisplay::redraw() {
    if (last_ == nullptr) return;
    adoptSize();
    present(*last_);
}

void TerminalDisplay::showPause() {
    const bool resized = TerminalSession::takeResize();
    if (resized) adoptSize();
    if (pauseShown_ && !resized) return;
    pauseShown_ = true;
    send(fitsGame(size_) ? centredNotice(kPauseNotice, size_.columns, size_.rows)
                         : tooSmallNotice(size_.columns, size_.rows));
}

void TerminalDisplay::endPause() {
    pauseShown_ = false;
    clearFirst_ = true;  // the notice goes, also where the field leaves cells unpainted
    redraw();
}

void TerminalDisplay::adoptSize() {
    size_ = session_.size();
    layout_ = layoutOfWindow(size_.columns, size_.rows);
    painter_.setLayout(layout_);
    // Where the field stays on the shell's screen (no alternate screen), the shell's prompt and
    // its word about a stop come on the window's bottom row, below the field, as after other
    // full-screen programs: after a line feed where the field or its frame reaches that row.
    const int lastDrawnRow = layout_.rowOffset + layout_.visibleRows + (layout_.framed ? 1 : 0);
    session_.setExitCursor(size_.rows, 1, lastDrawnRow >= size_.rows);
}

// Shows the message and waits for resizes until the game fits again. Keys typed meanwhile
// were typed blind: they are dropped.
void TerminalDisplay::waitUntilLargeEnough() {
    std::optional<TerminalSize> shown;
    while (!fitsGame(size_)) {
        // Written again only for a new size: a wait woken with nothing changed sends nothing.
        if (!shown || shown->columns != size_.columns || shown->rows != size_.rows) {
            send(tooSmallNotice(size_.columns, size_.rows));
            shown = size_;
        }
        TerminalSession::waitForResize();
        adoptSize();
    }
    session_.discardInput();
    clearFirst_ = true;
}

// One write for the whole frame; a terminal that is gone leaves the game going on blind.
void TerminalDisplay::send(std::string_view bytes) {
    session_.write(bytes);
}

}  // namespace zep
