#include "terminal/TerminalDisplay.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
        if (!painter_.erasesWholeFrames()) send("\x1b[0m\x1b[H\x1b[2J");
        clearFirst_ = false;
    }
    send(painter_.paint(screen));
    session_.setExitCursor(screen.cursorRow(), screen.cursorColumn());
}

void TerminalDisplay::beep() {
    send("\a");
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
    while (!fitsGame(size_)) {
        send("\x1b[0m\x1b[H\x1b[2J\x1b[?7h" + tooSmallMessage(size_) + "\x1b[?7l\x1b[?25l");
        TerminalSession::waitForResize();
        adoptSize();
    }
    session_.discardInput();
    clearFirst_ = true;
}

// One write for the whole frame; the loop only finishes a write the terminal cut short.
void TerminalDisplay::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(session_.outputFd(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out{session_.outputFd(), POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (written == 0 || errno != EINTR) {
            return;  // the terminal is gone; the game goes on blind rather than fail
        }
    }
}

}  // namespace zep
