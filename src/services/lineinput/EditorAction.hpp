#pragma once

#include <cstdint>
#include <string_view>

namespace zep {

// What a key does in the line editor.
enum class EditorAction : std::uint8_t {
    Character,  // goes into the line
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    EraseToEnd,
    EraseLine,
    Tab,
    ToggleInsert,
    ToggleKeyLabels,
    Break,
    CtrlEnter,  // does nothing but leave insert mode
    Nothing,
    Beep,
};

// Maps a key text (one character, or the byte 0 and a scan code) to its editor action. Keys
// the editor does not know beep.
EditorAction editorAction(std::string_view key) noexcept;

// The keys after which the editor is back in overwrite mode.
bool endsInsertMode(EditorAction action) noexcept;

}  // namespace zep
