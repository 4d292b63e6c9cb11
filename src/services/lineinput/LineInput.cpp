/*
 * Asks for a line again and again until lineValue accepts it, and returns the accepted value; a
 * BreakRequest from the editor passes through to the caller.
 */
#include "lineinput/LineInput.hpp"

#include <optional>
#include <utility>

#include "lineinput/LineEditor.hpp"
#include "lineinput/LineValue.hpp"

namespace zep {

namespace {

// Tells the keyboard that a line is being edited, until readLine returns or raises.
class LineEditing {
public:
    explicit LineEditing(Keyboard& keyboard) : keyboard_(keyboard) {
        keyboard_.setLineEditing(true);
    }
    LineEditing(const LineEditing&) = delete;
    LineEditing& operator=(const LineEditing&) = delete;
    ~LineEditing() { keyboard_.setLineEditing(false); }

private:
    Keyboard& keyboard_;
};

}  // namespace

Text readLine(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
    // Stands outside the loop so that line editing stays on between attempts.
    const LineEditing editing(keyboard);
    for (;;) {
        // Each attempt needs a new editor: edit() does not clear its line or cursor, so a reused
        // one would still hold the rejected text.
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
