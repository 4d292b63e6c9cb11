/*
 * Loops over the editor and lineValue until a line yields a value; a break leaves the loop as an
 * exception.
 */
#include "lineinput/LineInput.hpp"

#include <optional>
#include <utility>

#include "lineinput/LineEditor.hpp"
#include "lineinput/LineValue.hpp"

namespace zep {

Text readLine(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
    for (;;) {
        // A new editor per attempt starts empty and in overwrite mode.
        LineEditor editor(screen, keyboard);
        const Text line = editor.edit(prompt);
        if (std::optional<Text> value = lineValue(line)) return *std::move(value);
        Screen::Batch batch(screen);
        screen.lineBreak();
        screen.writeCharacters("Redo from start");
        screen.lineBreak();
    }
}

}  // namespace zep
