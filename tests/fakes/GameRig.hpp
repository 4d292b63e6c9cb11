#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/BoundedPace.hpp"
#include "fakes/FakeClock.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/RecordingDisplay.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/ScriptedKeyboard.hpp"
#include "game/FieldColours.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "screen/Screen.hpp"

namespace zep::fakes {

// Codes of the playfield's glyphs and the attributes they are drawn with.
inline constexpr std::uint8_t kChaser = 1;
inline constexpr std::uint8_t kPlayer = 2;
inline constexpr std::uint8_t kHeart = 3;
inline constexpr std::uint8_t kHazard = 19;

// The attribute of a cell drawn in one of the game's colours (16 to 31 blink) on its background.
constexpr std::uint8_t lookOf(int colour) {
    return Cell::makeAttribute(colour % 16, kPlayfieldBackground, colour >= 16);
}
inline constexpr std::uint8_t kPlayfieldLook = lookOf(kPlayfieldColour);
inline constexpr std::uint8_t kHazardLook = lookOf(kHazardColour);
inline constexpr std::uint8_t kHeartLook = lookOf(kHeartColour);
inline constexpr std::uint8_t kUncoveredLook = lookOf(kUncoveredColour);
inline constexpr std::uint8_t kChaserLook = lookOf(kChaserColour);
inline constexpr std::uint8_t kGameOverLook = lookOf(kGameOverColour);
inline constexpr std::uint8_t kScoreLook = lookOf(kScoreColour);

struct Position {
    int row;
    int col;
};

// What a failing test tells of a game.
inline std::string describeState(const GameState& state) {
    std::ostringstream text;
    text << "level " << state.level << ", wave counter " << state.waveCounter << ", delayCount "
         << state.delayCount << ", score " << state.score << ", player (" << state.playerRow << ", "
         << state.playerCol << "), chaser (" << state.chaserRow << ", " << state.chaserCol << ")";
    return text.str();
}

// The real screen and generator with fakes for everything else, and one game's state.
struct GameRig {
    // Steps of 1/64 s are exact: a calibration counts 63 passes.
    explicit GameRig(double clockStep = 1.0 / 64) : clock(43200.0, clockStep) {}

    RecordingDisplay display;
    Screen screen{&display};
    ScriptedKeyboard keyboard;
    RecordingSpeaker speaker;
    FakeClock clock;
    RandomGenerator random;
    MemoryRecordStore records;
    ErrorTrap trap;
    GameState state;
    // A game whose play never ends fails with its state instead of running on.
    BoundedPace pace{[this] { return describe(); }};
    GameServices services{screen, keyboard, speaker, clock, random, records, trap, clock, pace};

    [[nodiscard]] const Cell& at(Position p) const { return screen.cell(p.row, p.col); }

    // The rig's state, and where the screen shows the player and the chaser (a game that
    // runProgram plays keeps a state of its own).
    [[nodiscard]] std::string describe() const {
        std::ostringstream text;
        text << describeState(state) << "; on the screen:";
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int col = 1; col <= kScreenColumns; ++col) {
                const std::uint8_t code = screen.cell(row, col).code;
                if (code == kPlayer) text << " player (" << row << ", " << col << ")";
                if (code == kChaser) text << " chaser (" << row << ", " << col << ")";
            }
        }
        return text.str();
    }

    void putPlayer(Position p) {
        state.playerRow = p.row;
        state.playerCol = p.col;
    }
    void putChaser(Position p) {
        state.chaserRow = p.row;
        state.chaserCol = p.col;
    }
    void putHeart(int k, Position p) {
        state.heartRow[k] = p.row;
        state.heartCol[k] = p.col;
    }
    void putHazard(int k, Position p) {
        state.hazardRow[k] = p.row;
        state.hazardCol[k] = p.col;
    }
    // Draws a glyph as the game does, in the given colour.
    void draw(Position p, std::uint8_t glyph, int colour) {
        screen.moveCursor(p.row, p.col);
        screen.setColour(colour);
        screen.writeLine(std::string(1, static_cast<char>(glyph)));
    }
};

inline bool operator==(Position a, Position b) {
    return a.row == b.row && a.col == b.col;
}

inline std::ostream& operator<<(std::ostream& out, Position p) {
    return out << "(" << p.row << ", " << p.col << ")";
}

inline Position playerOf(const GameState& s) {
    return {static_cast<int>(s.playerRow), static_cast<int>(s.playerCol)};
}
inline Position chaserOf(const GameState& s) {
    return {static_cast<int>(s.chaserRow), static_cast<int>(s.chaserCol)};
}

// The codes of `length` cells from (row, column) on.
inline std::string textAt(const Screen& screen, int row, int column, std::size_t length) {
    return screen.rowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

// The codes of a row from `column` on, without the blanks at its end.
inline std::string trimmedRow(const Screen& screen, int row, int column = 1) {
    std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace zep::fakes
