#pragma once

#include <unistd.h>

namespace zep {

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

// Which escape sequences set the cursor's shape: most terminals take DECSCUSR, the Linux
// console has its own and would print part of DECSCUSR as text.
enum class TerminalDialect { Xterm, LinuxConsole };

// The program's hold on its terminal, one per program. While it lives the keyboard is in raw
// mode (no echo, no line editing, no signals or flow control from keys, reads return at once),
// the cursor is hidden and autowrap is off. Every way out puts the terminal back as it was:
// the destructor, `restore`, and handlers for the signals that end or stop the program.
// The game draws on the normal screen, so its last picture stays when the program ends.
class TerminalSession {
public:
    explicit TerminalSession(int inputFd = STDIN_FILENO, int outputFd = STDOUT_FILENO);
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();

    [[nodiscard]] bool inputIsTerminal() const noexcept { return inputIsTerminal_; }
    [[nodiscard]] bool outputIsTerminal() const noexcept { return outputIsTerminal_; }
    [[nodiscard]] int outputFd() const noexcept { return outputFd_; }
    [[nodiscard]] TerminalDialect dialect() const noexcept { return dialect_; }

    // The output terminal's size; 80x25 when output is not a terminal or reports no size.
    [[nodiscard]] TerminalSize size() const;

    // Where the terminal's cursor is to stand when the program ends: the screen's cursor
    // (row 1-25, column 1-81), so that the shell's prompt follows the last text.
    void setExitCursor(int row, int column) noexcept;

    // Puts the terminal back: cooked mode, normal attributes, default cursor shape, autowrap
    // on, cursor visible at the exit position. Only the first call does anything.
    void restore() noexcept;

    // True once after each resize of the terminal (and after a return from suspension, when
    // the picture must be drawn again). Costs one atomic load when nothing happened.
    static bool takeResize() noexcept;
    // Waits, without spinning, until the next resize; returns at once if one is pending.
    static void waitForResize() noexcept;

private:
    int outputFd_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    TerminalDialect dialect_;
};

}  // namespace zep
