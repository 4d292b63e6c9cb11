// A small program that shows what the terminal display can do, for the end-to-end tests: every
// code page 437 glyph, the colours, a blinking hazard. Keys: 'c' shows an underline cursor at
// row 12, column 40, 'h' hides it, 'q' ends the program.

#include <unistd.h>

#include <optional>
#include <string>

#include "screen/Screen.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/LocaleCharset.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalDisplay.hpp"
#include "terminal/TerminalKeyboard.hpp"
#include "terminal/TerminalSession.hpp"

namespace {

void drawAllCodes(zep::Screen& screen) {
    for (int high = 0; high < 16; ++high) {
        std::string codes;
        for (int low = 0; low < 16; ++low)
            codes += static_cast<char>(high * 16 + low);
        screen.moveCursor(3 + high, 1);
        screen.writeGlyphs(codes);
    }
}

void drawColours(zep::Screen& screen) {
    struct Sample {
        int foreground;
        int background;
        const char* name;
    };
    const Sample samples[] = {{1, 0, "blue"},
                              {4, 0, "red"},
                              {14, 0, "yellow"},
                              {9, 0, "light blue"},
                              {15, 1, "white on blue"}};
    int row = 3;
    for (const Sample& sample : samples) {
        screen.setColour(sample.foreground, sample.background);
        screen.moveCursor(row++, 20);
        screen.write(sample.name);
    }
    screen.setColour(20, 0);
    screen.moveCursor(row, 20);
    screen.writeLine("\x13");  // the hazard, blinking red
    screen.setColour(7, 0);
}

void drawDemo(zep::Screen& screen) {
    const zep::Screen::Batch batch(screen);
    screen.setColour(7, 0);
    screen.clear();
    screen.write("zep screen demo");
    drawAllCodes(screen);
    drawColours(screen);
    screen.moveCursor(25, 1);
    screen.write("press q to quit");
    // The bottom-right cell, which must not scroll the terminal; it leaves the cursor in the
    // pending-wrap column.
    screen.moveCursor(25, 80);
    screen.write("\x03");
}

}  // namespace

// Keys come as in the game: a wait that redraws after a resize, the cursor-style reply taken out.
int main() {
    zep::TerminalSession session(STDIN_FILENO, STDOUT_FILENO, zep::capabilitiesOfTerminal());
    zep::TerminalDisplay display(session, zep::glyphSetOfCharset(zep::charsetOfLocale()));
    zep::Screen screen(&display);
    zep::TerminalKeyboard keyboard(STDIN_FILENO);
    keyboard.setWaitHook([&display] { display.refreshIfResized(); });
    keyboard.setWakeSource(zep::TerminalSession::wakeDescriptor());
    keyboard.setCursorStyleHook(
        [&session](std::optional<int> style) { session.takeCursorStyle(style); });
    drawDemo(screen);

    while (true) {
        zep::Text key;
        try {
            key = keyboard.waitKey();
        } catch (const zep::InputEnded&) {
            return 0;
        }
        if (key == "q") return 0;
        if (key == "c") {
            const zep::Screen::Batch batch(screen);
            screen.placeCursor(12, 40);
            screen.setCursorShape(zep::CursorShape::Underline);
        } else if (key == "h") {
            screen.setCursorShape(zep::CursorShape::Hidden);
        }
    }
}
