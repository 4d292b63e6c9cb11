#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Keyboard.hpp"
#include "core/Text.hpp"
#include "lineinput/EditorAction.hpp"
#include "screen/Screen.hpp"

namespace zep {

// Edits one line on the screen, from wherever the prompt left the cursor, until Enter. The
// line is echoed glyph by glyph; every change rewrites it from the changed position to its end.
class LineEditor {
public:
    static constexpr std::size_t kMaxLength = 255;
    // Character keys already waiting go into the line together, up to this many.
    static constexpr std::size_t kMaxGroup = 16;

    LineEditor(Screen& screen, Keyboard& keyboard) noexcept
        : screen_(screen), keyboard_(keyboard) {}

    // Writes the prompt, edits until Enter and returns the whole line; the cursor is then hidden
    // in column 1 of the row below the editing position. Ctrl+C or the end of input writes
    // "*Break*" after the line and raises BreakRequest.
    Text edit(std::string_view prompt);

private:
    enum class Outcome : std::uint8_t { Editing, Entered, Broken };
    struct Position {
        int row;
        int column;
    };

    void begin(std::string_view prompt);
    std::optional<Text> nextKey();
    Outcome handle(const Text& key);
    void apply(EditorAction action, const Text& key);
    std::optional<char> waitingCharacter();
    Text gatherCharacters(char first);
    void putTyped(std::string_view chars);
    void put(std::string_view chars);
    void erase(std::size_t from, std::size_t count);
    void backspace();
    void moveRight();
    void wordLeft() noexcept;
    void wordRight() noexcept;
    void redraw(std::size_t from, std::size_t oldLength);
    void drawAt(std::size_t index, char code);
    void followScrolling();
    [[nodiscard]] Position positionOf(std::size_t index) const;
    void placeCursor();
    void showCursor();
    void finishLine();
    void writeBreak();

    Screen& screen_;
    Keyboard& keyboard_;
    Text line_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    // A non-character key met while gathering characters, handled next.
    std::optional<Text> pending_;
    // Input ended while gathering characters; the break follows once the group is in.
    bool ended_ = false;
    int startColumn_ = 1;
    // The screen row of each stretch of 80 cells the line has used, kept up to date as the
    // screen scrolls.
    std::vector<int> rows_;
    long scrollsSeen_ = 0;
};

}  // namespace zep
