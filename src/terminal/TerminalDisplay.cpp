#include "terminal/TerminalDisplay.hpp"

#include <algorithm>
#include <optional>

#include "system/WriteAll.hpp"
#include "terminal/Sequences.hpp"

namespace zep {
namespace {

constexpr int kMinimumRows = kScreenRows - 1;

}  // namespace

std::string TerminalDisplay::tooSmallMessage(TerminalSize size) {
    return "zep needs a terminal of at least " + std::to_string(kScreenColumns) + " columns and " +
           std::to_string(kMinimumRows) + " rows (this one is " + std::to_string(size.columns) +
           " x " + std::to_string(size.rows) + "). Please enlarge it.";
}

bool TerminalDisplay::fitsGame(TerminalSize size) noexcept {
    return size.columns >= kScreenColumns && size.rows >= kMinimumRows;
}

TerminalDisplay::TerminalDisplay(TerminalSession& session, GlyphSet glyphs)
    : session_(session), painter_(session.capabilities(), glyphs) {
    adoptSize();
}

void TerminalDisplay::present(const Screen& screen) {
    last_ = &screen;
    if (TerminalSession::takeResize()) adoptSize();
    if (!fitsGame(size_)) waitUntilLargeEnough();
    if (clearFirst_) {
        // Whatever the message left behind, also beyond the game's 80x25, goes (a painter
        // that erases whole frames does that itself).
        if (!painter_.erasesWholeFrames()) send(sequences::kClearScreen.view());
        clearFirst_ = false;
    }
    send(painter_.paint(screen));
    session_.setExitCursor(screen.cursorRow(), screen.cursorColumn());
}

void TerminalDisplay::beep() {
    send(sequences::kBell);
}

void TerminalDisplay::refreshIfResized() {
    if (last_ != nullptr && TerminalSession::takeResize()) {
        adoptSize();
        present(*last_);
    }
}

void TerminalDisplay::adoptSize() {
    size_ = session_.size();
    painter_.setVisibleRows(std::min(size_.rows, kScreenRows));
    painter_.invalidate();
}

// Shows the message (wrapped by the terminal, so autowrap goes on for it) and waits for
// resizes until the game fits again. Keys typed meanwhile were typed blind: they are dropped.
void TerminalDisplay::waitUntilLargeEnough() {
    std::optional<TerminalSize> shown;
    while (!fitsGame(size_)) {
        // Written again only for a new size: a wait woken with nothing changed sends nothing.
        if (!shown || shown->columns != size_.columns || shown->rows != size_.rows) {
            std::string message(sequences::kClearScreen.view());
            message += sequences::kAutowrapOn;
            message += tooSmallMessage(size_);
            message += sequences::kAutowrapOff;
            message += sequences::kHideCursor;
            send(message);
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
    writeAll(session_.outputFd(), bytes);
}

}  // namespace zep
