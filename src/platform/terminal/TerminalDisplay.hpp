#pragma once

#include <string>
#include <string_view>

#include "screen/Display.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/TerminalPainter.hpp"
#include "terminal/TerminalSession.hpp"

namespace zep {

// Shows the screen model on the session's output terminal, with the session's capabilities
// and the given glyph set. Each `present` sends only what changed, in one write, before it
// returns. A terminal smaller than 80x24 gets a message instead, and `present` waits until it
// is large enough, dropping the keys typed meanwhile; any resize redraws everything.
class TerminalDisplay final : public Display {
public:
    TerminalDisplay(TerminalSession& session, GlyphSet glyphs);

    void present(const Screen& screen) override;
    void beep() override;

    // Redraws the last presented screen if the terminal was resized (or came back from a
    // suspension) since; for waits that present nothing, such as waiting for a key.
    void refreshIfResized();
    // Draws the last presented screen again, whole, as after a resize: what another program
    // wrote over the window goes.
    void redraw();

    // Hides the game behind the pause's notice; again only after a resize, so that it can be
    // called on every wake-up of the pause.
    void showPause();
    // Draws the last presented screen again, whole, after a pause.
    void endPause();

private:
    // Whether the game fits: 80 columns and at least 24 rows (row 25 shows only the key labels).
    static bool fitsGame(TerminalSize size) noexcept;
    void adoptSize();
    void waitUntilLargeEnough();
    void send(std::string_view bytes);

    TerminalSession& session_;
    TerminalPainter painter_;
    TerminalSize size_;
    FieldLayout layout_;
    const Screen* last_ = nullptr;
    bool clearFirst_ = false;  // the too-small message is still on the window
    bool shapeNoted_ = false;  // the session knows that the cursor's shape was set
    bool pauseShown_ = false;  // the pause's notice is on the window, for this size
};

}  // namespace zep
