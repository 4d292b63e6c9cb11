#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "screen/Screen.hpp"
#include "terminal/TerminalCapabilities.hpp"

namespace zep {

struct TerminalSize {
    int columns = kScreenColumns;
    int rows = kScreenRows;
};

// The program's hold on its terminal, one per program. While it lives the keyboard is in raw
// mode (no echo, no line editing, no flow control from keys, no output translation, a read
// waits for one byte, so the keyboard polls before it reads; of the signal keys only the terminal's
// suspend character acts, and stops the game), the cursor is hidden and autowrap is off. Every way
// out puts the terminal back as it was: the destructor, `restore`, and handlers for every signal
// that ends or stops the program. Where the output is a terminal with an alternate screen, the game
// draws there, and the shell's screen comes back as it was (also for a stop, until the return).
class TerminalSession {
public:
    // Asks the terminal for its cursor style, and then for its device attributes, whose answer
    // ends the wait for the first, when input and output are terminals and the capabilities
    // say it can answer; the answer comes in through `takeCursorStyle`.
    TerminalSession(int inputFd, int outputFd, TerminalCapabilities capabilities);
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();

    [[nodiscard]] bool inputIsTerminal() const noexcept { return inputIsTerminal_; }
    [[nodiscard]] bool outputIsTerminal() const noexcept { return outputIsTerminal_; }
    [[nodiscard]] int outputFd() const noexcept { return outputFd_; }
    // Whether the session asks the terminal for its cursor style.
    [[nodiscard]] bool asksCursorStyle() const noexcept {
        return inputIsTerminal_ && outputIsTerminal_ && capabilities_.cursor.canAsk;
    }
    [[nodiscard]] const TerminalCapabilities& capabilities() const noexcept {
        return capabilities_;
    }

    // The output terminal's size; 80x25 when output is not a terminal or reports no size.
    [[nodiscard]] TerminalSize size() const;

    // Whether the game draws on the terminal's alternate screen, so that the shell's screen does
    // not show what it drew once the session has ended.
    [[nodiscard]] bool usesAlternateScreen() const noexcept;

    // Writes the bytes to the output, all of them; a signal meanwhile knows that a sequence may
    // have been cut short.
    void write(std::string_view bytes) noexcept;

    // Where the terminal's cursor is to stand when the program ends or stops on the shell's
    // screen (not after an alternate screen), in window coordinates; `wrapPending`, past the
    // last column: the row below (scrolling on the last row).
    void setExitCursor(int row, int column, bool wrapPending) noexcept;

    // The display has set the cursor's shape: the shape is to be put back at exit. A session
    // that never set it sends none.
    void noteCursorShapeSet() noexcept;

    // The terminal's answer about its cursor style (a DECSCUSR number, or nullopt when it has
    // none): the style is put back at exit instead of the terminal's default.
    void takeCursorStyle(std::optional<int> style) noexcept;

    // Drops what was typed and not read yet (keys typed while the game could not be seen).
    void discardInput() const noexcept;

    // What was typed, and not read yet, before the last stop (the keys of the burst that the
    // suspend character ended), once; the keyboard takes it before anything typed since.
    [[nodiscard]] static std::string takeKeptInput();
    // True once after a suspend character that could not stop the game (nobody could continue
    // it): the game pauses instead.
    static bool takePauseRequest() noexcept;

    // Puts the terminal back: cooked mode first, then normal attributes, the cursor style as
    // it was, autowrap on, cursor visible at the exit position. Only the first call acts.
    void restore() noexcept;

    // True once after each resize of the terminal (and after a return from suspension, when
    // the picture must be drawn again). Costs one atomic load when nothing happened.
    static bool takeResize() noexcept;
    // Waits, without spinning, until the next resize; returns at once if one is pending.
    static void waitForResize() noexcept;
    // A descriptor that turns readable on a resize (for a wait on input and resizes at once).
    static int wakeDescriptor() noexcept;

private:
    int inputFd_;
    int outputFd_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    TerminalCapabilities capabilities_;
};

}  // namespace zep
