#pragma once

#include <functional>
#include <string_view>

#include "core/Keyboard.hpp"
#include "core/ProgramError.hpp"
#include "core/Speaker.hpp"
#include "screen/Screen.hpp"

namespace zep {

// The program's exit status, however it ends: normally, after a Break or after an error report.
inline constexpr int kExitStatus = 0;

// What the program's last words go through.
struct ReportConsole {
    Screen& screen;
    Keyboard& keyboard;
    Speaker& speaker;
    // Neither keyboard input nor console output is redirected: only then is a key awaited.
    bool interactive = true;
    // The short pause before the key wait; empty for none.
    std::function<void()> pause;
    // Takes each line that says why the program stopped (the error's message and where it
    // arose, or "*Break*"), for a terminal that takes the screen away at the end; may be empty.
    std::function<void(std::string_view)> keepLine;
};

// The report of an error that no trap caught: at the cursor, a line break, the message, where
// it arose and a line break; then the same ending as after a Break. Returns the exit status.
[[nodiscard]] int stopWithError(const ReportConsole& console, const ProgramError& error);

// The ending once "*Break*" stands on the screen: sound stopped and, when interactive,
// "Hit any key to return to system" on the next row and one key awaited. Returns the exit status.
[[nodiscard]] int stopAfterBreak(const ReportConsole& console);

// The same, the "*Break*" also kept for after the screen.
[[nodiscard]] int stopAtBreak(const ReportConsole& console);

}  // namespace zep
