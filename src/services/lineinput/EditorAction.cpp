#include "lineinput/EditorAction.hpp"

#include <array>
#include <cstddef>

#include "core/Keys.hpp"

namespace zep {

namespace {

using enum EditorAction;

// Codes 0 to 31. The Ctrl letters that the editor has no use for are typed as characters;
// 0, 7, 12 and the cursor codes 30 and 31 beep.
// clang-format off
constexpr std::array<EditorAction, 32> kControlActions = {
    // 0 to 7
    Beep, Character, WordLeft, Break, Character, EraseToEnd, WordRight, Beep,
    // 8 to 15
    Backspace, Tab, CtrlEnter, Home, Beep, Enter, End, Character,
    // 16 to 23
    Character, Character, ToggleInsert, Character, ToggleKeyLabels, EraseLine, Character, Character,
    // 24 to 31
    Character, Character, Character, EraseLine, Right, Left, Beep, Beep,
};
// clang-format on

struct ScanCodeAction {
    ScanCode scanCode;
    EditorAction action;
};

// Extended keys by scan code; any other beeps (Up, Down, PgUp, Alt combinations and so on).
constexpr std::array<ScanCodeAction, 21> kExtendedActions = {{
    {ScanCode::F1, Nothing},
    {scanCodeAfter(ScanCode::F1, 1), Nothing},
    {scanCodeAfter(ScanCode::F1, 2), Nothing},
    {scanCodeAfter(ScanCode::F1, 3), Nothing},
    {scanCodeAfter(ScanCode::F1, 4), Nothing},
    {scanCodeAfter(ScanCode::F1, 5), Nothing},
    {scanCodeAfter(ScanCode::F1, 6), Nothing},
    {scanCodeAfter(ScanCode::F1, 7), Nothing},
    {scanCodeAfter(ScanCode::F1, 8), Nothing},
    {ScanCode::F10, Nothing},
    {ScanCode::F11, Nothing},
    {ScanCode::F12, Nothing},
    {ScanCode::Home, Home},
    {ScanCode::Left, Left},
    {ScanCode::Right, Right},
    {ScanCode::End, End},
    {ScanCode::Ins, ToggleInsert},
    {ScanCode::Del, Delete},
    {ScanCode::CtrlLeft, WordLeft},
    {ScanCode::CtrlRight, WordRight},
    {ScanCode::CtrlEnd, EraseToEnd},
}};

EditorAction extendedAction(ScanCode scanCode) noexcept {
    for (const ScanCodeAction& entry : kExtendedActions) {
        if (entry.scanCode == scanCode) return entry.action;
    }
    return Beep;
}

}  // namespace

EditorAction editorAction(std::string_view key) noexcept {
    if (key.size() == 1) {
        const auto code = static_cast<unsigned char>(key[0]);
        return code < kControlActions.size() ? kControlActions[code] : Character;
    }
    if (key.size() == 2 && key[0] == '\0') return extendedAction(static_cast<ScanCode>(key[1]));
    return Beep;
}

bool endsInsertMode(EditorAction action) noexcept {
    switch (action) {
        case WordLeft:
        case WordRight:
        case EraseToEnd:
        case EraseLine:
        case Home:
        case End:
        case Left:
        case Right:
        case CtrlEnter:
        case Enter:
        case Break:
            return true;
        default:
            return false;
    }
}

}  // namespace zep
