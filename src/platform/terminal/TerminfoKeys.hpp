#pragma once

#include <array>

#include "core/Keys.hpp"

namespace zep {

// A key capability of a terminfo entry that the game reads, and the key it names.
struct TerminfoKeyName {
    const char* name;
    ScanCode scanCode;
};

// The keys the game uses (play, the line editor and the keys it beeps for), with Shift, Ctrl
// (the "5" forms) and Alt (the "3" forms) where an entry names them. Shift leaves the cursor
// block as it is, as on the PC keyboard.
extern const std::array<TerminfoKeyName, 51> kTerminfoKeyNames;

}  // namespace zep
