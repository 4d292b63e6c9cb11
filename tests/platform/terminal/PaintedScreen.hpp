#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "fakes/MiniTerminal.hpp"
#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/TerminalCapabilities.hpp"

// What the terminal tests compare a painted terminal with: the model's screen where the layout
// puts it, and the scene they draw on it.
namespace zep::painted {

inline constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};  // palette index -> ANSI

inline TerminalCapabilities xtermErasing(bool erasesInBackground) {
    TerminalCapabilities capabilities = capabilitiesFrom(std::nullopt, "xterm");
    capabilities.erasesInBackground = erasesInBackground;
    return capabilities;
}

// An xterm as its entry says: erasing in the background, with ECH and REP.
inline TerminalCapabilities xtermErasingRuns() {
    TerminalCapabilities capabilities = xtermErasing(true);
    capabilities.erasesCharacters = true;
    capabilities.repeatsGlyphs = true;
    return capabilities;
}

// Whether the terminal shows the model's field where the layout puts it, rows 1..visible rows,
// glyphs and colours alike. A blank shows only its background, so its foreground and blinking
// are not compared.
inline ::testing::AssertionResult showsField(const fakes::MiniTerminal& terminal,
                                             const Screen& screen, const FieldLayout& layout,
                                             GlyphSet glyphs = GlyphSet::Unicode) {
    for (int row = 1; row <= layout.visibleRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            const fakes::MiniTerminal::Cell& shown =
                terminal.at(row + layout.rowOffset, column + layout.columnOffset);
            const int colour = cell.foreground();
            const int foreground = (colour < 8 ? 30 : 90) + kAnsi[colour & 7];
            const int background = 40 + kAnsi[static_cast<std::size_t>(cell.background())];
            const bool blink = cell.blinks();
            const bool blank = cell.code == ' ' || cell.code == 0;
            if (shown.glyph != glyphBytes(glyphs, cell.code) || shown.background != background ||
                shown.dim || (!blank && (shown.foreground != foreground || shown.blink != blink))) {
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " shows '" << shown.glyph << "' "
                       << shown.foreground << "/" << shown.background
                       << (shown.blink ? " blink" : "") << (shown.dim ? " dim" : "")
                       << ", the model holds code " << int{cell.code} << " attribute "
                       << int{cell.attribute};
            }
        }
    }
    if (!terminal.problems().empty()) {
        return ::testing::AssertionFailure() << "terminal problem: " << terminal.problems()[0];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult showsScreen(const fakes::MiniTerminal& terminal,
                                              const Screen& screen, int rows = kScreenRows,
                                              GlyphSet glyphs = GlyphSet::Unicode) {
    return showsField(terminal, screen, layoutOfWindow(kScreenColumns, rows), glyphs);
}

inline void drawScene(Screen& screen) {
    const Screen::Batch batch(screen);
    screen.clear();
    for (int code = 0; code < 256; ++code) {
        screen.placeCursor(1 + code / 16, 1 + code % 16);
        screen.setColour(code % 32, code / 16);
        screen.writeGlyphs(std::string(1, static_cast<char>(code)));
    }
    screen.setColour(7, 0);
    screen.moveCursor(12, 40);
    screen.writeLine("\x02");
}

}  // namespace zep::painted
