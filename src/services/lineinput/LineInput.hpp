#pragma once

#include <string_view>

#include "core/Keyboard.hpp"
#include "core/Text.hpp"
#include "screen/Screen.hpp"

namespace zep {

// Ctrl+C (or the end of input) during line input: "*Break*" stands on the screen and the
// program is to end without a report.
struct BreakRequest {};

// Writes the prompt, lets the player type and edit one line of up to 255 characters, and
// returns its value once Enter is pressed: leading spaces skipped, a quoted text as it stands,
// otherwise trailing spaces dropped. A line with a comma, or text after the closing quote, is
// asked for again after "Redo from start". Raises BreakRequest.
Text readLine(Screen& screen, Keyboard& keyboard, std::string_view prompt);

}  // namespace zep
