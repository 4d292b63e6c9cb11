#pragma once

#include "core/Text.hpp"
#include "core/Timeline.hpp"

namespace zep {

// Keyboard input is over: standard input reached its end. The program then ends as it does
// after Ctrl+C in line input.
struct InputEnded {};

// The game's source of keys. Keys come out once each, in the order they were typed.
class Keyboard {
public:
    Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    virtual ~Keyboard() = default;

    // The key waiting, or the empty text; never waits. Raises InputEnded once input has ended
    // and no key is left.
    virtual Text pollKey() = 0;
    // Waits for the next key (the title, the wait after game over, line input, the error
    // report's pause). Raises InputEnded.
    virtual Text waitKey() = 0;
    // Waits until a key is waiting or `deadline` comes, on the steady time of the program's
    // Timeline: the key, or the empty text at the deadline. A keyboard without time of its own
    // (a script) answers at once, as pollKey does. Raises InputEnded.
    virtual Text waitKeyUntil(Instant deadline) {
        static_cast<void>(deadline);
        return pollKey();
    }
    // Drops every key typed ahead.
    virtual void discardWaitingKeys() = 0;
    // Line input starts (true) or ends (false). Outside it a terminal's keyboard acts on the
    // redraw key itself; inside it every key goes to the line editor.
    virtual void setLineEditing(bool /*editing*/) {}
};

}  // namespace zep
