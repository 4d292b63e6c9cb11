#pragma once

#include <string_view>

#include "core/RandomGenerator.hpp"
#include "core/Single.hpp"
#include "screen/Screen.hpp"

namespace zep {

// Hearts come in waves of five, and five hazards stand on the field; both are numbered 1 to 5.
inline constexpr int kItemsOfAKind = 5;

// Hearts and hazards are placed on rows 1 to 22 and columns 1 to 72; the player and the
// chaser start on the same rows and on columns 1 to 77.
inline constexpr int kPlacedRows = 22;
inline constexpr int kItemColumns = 72;
inline constexpr int kMoverColumns = 77;

// Where the player may go. Row 24 is never reached, so drawing the player never scrolls the
// playfield.
inline constexpr double kTopRow = 1.0;
inline constexpr double kBottomRow = 23.0;
inline constexpr double kLeftColumn = 1.0;
inline constexpr double kRightColumn = 78.0;

// Code page 437 glyphs of the things on the playfield.
inline constexpr char kChaserGlyph = '\x01';
inline constexpr char kPlayerGlyph = '\x02';
inline constexpr char kHeartGlyph = '\x03';
inline constexpr char kHazardGlyph = '\x13';
inline constexpr char kEmptyCell = ' ';

// Every glyph of the playfield is a one-character line at its cell, in the current colour.
// Grouped so the display shows the glyph in one step rather than a bare cursor move first.
inline void drawGlyph(Screen& screen, Single row, Single column, char glyph) {
    const Screen::Batch batch(screen);
    screen.moveCursor(roundToInt16(row), roundToInt16(column));
    screen.writeLine(std::string_view(&glyph, 1));
}

// As drawGlyph, with the colour set between the cursor move and the glyph.
inline void drawGlyphIn(Screen& screen, Single row, Single column, int colour, char glyph) {
    const Screen::Batch batch(screen);
    screen.moveCursor(roundToInt16(row), roundToInt16(column));
    screen.setColour(colour);
    screen.writeLine(std::string_view(&glyph, 1));
}

// A whole number from 1 to n from one draw: floor(r * n) + 1, exact in double precision.
inline Single randomCoordinate(RandomGenerator& random, int n) {
    return floorOf(static_cast<double>(random.nextUniform()) * n) + 1.0;
}

}  // namespace zep
