#include "game/StartGame.hpp"

#include <array>
#include <string_view>

#include "game/FieldColours.hpp"
#include "game/MainLoop.hpp"
#include "game/Playfield.hpp"

namespace zep {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// "verze 4.0" is part of the game's own title, not the program's version (that is ZEP_VERSION,
// shown by --version): a new release leaves it as it is.
constexpr std::array<std::string_view, 4> kBanner = {
    "                                _________________",
    "                                | ZEP verze 4.0 |",
    "                                |by   Nightjar  |",
    "                                -----------------",
};

void showTitle(GameServices& services, GameState& state) {
    state.titleColour = floorOf(static_cast<double>(services.random.nextUniform()) * 5.0 + 1.0);
    services.screen.setColour(roundToInt16(state.titleColour));
    for (const std::string_view line : kBanner)
        services.screen.writeLine(line);
}

// Any key ends the wait, an arrow included; the key itself is dropped. The wait blocks rather
// than polling: it returns the same key at the same moment without keeping a core busy.
void waitForKey(Keyboard& keyboard) {
    static_cast<void>(keyboard.waitKey());
}

void placeHazards(GameServices& services, GameState& state) {
    for (int k = 1; k <= kItemsOfAKind; ++k) {
        state.hazardRow[k] = randomCoordinate(services.random, kPlacedRows);
        state.hazardCol[k] = randomCoordinate(services.random, kItemColumns);
        drawGlyphIn(services.screen, state.hazardRow[k], state.hazardCol[k], kHazardColour,
                    kHazardGlyph);
    }
}

void placePlayerAndChaser(GameServices& services, GameState& state) {
    state.playerCol = randomCoordinate(services.random, kMoverColumns);
    state.playerRow = randomCoordinate(services.random, kPlacedRows);
    state.chaserCol = randomCoordinate(services.random, kMoverColumns);
    state.chaserRow = randomCoordinate(services.random, kPlacedRows);
}

}  // namespace

void calibrateSpeed(Clock& clock, GameState& state) {
    Single count = 0.0;
    const Single start = clock.secondsSinceMidnight();
    state.calibrationStart = start;
    // The limit stays an unrounded double: a reading of exactly start + 1 ends the count.
    const double limit = static_cast<double>(start) + 1.0;
    for (;;) {
        double reading = clock.secondsSinceMidnight();
        // A reading below the start was taken after midnight.
        if (reading < start) reading += kSecondsPerDay;
        if (!(reading < limit)) break;
        count = count + 1.0;  // sticks at 2^24 once single precision can no longer tell
    }
    state.calibrationCount = count;
}

void startGame(GameServices& services, GameState& state) {
    Screen& screen = services.screen;
    {
        // The cleared screen and the banner go to the terminal together, in one write.
        const Screen::Batch batch(screen);
        screen.clear();
        services.random.seed(static_cast<double>(services.clock.secondsSinceMidnight()));
        services.trap.armErrorTrap();
        showTitle(services, state);
    }
    waitForKey(services.keyboard);
    screen.clear();
    services.pace.startCalibration();
    calibrateSpeed(services.calibrationClock, state);
    placeHazards(services, state);
    state.waveCounter = 0.0;
    state.level = 0.0;
    placePlayerAndChaser(services, state);
    state.score = 100.0;
    screen.setColour(kPlayfieldColour, kPlayfieldBackground);
    drawGlyph(screen, state.playerRow, state.playerCol, kPlayerGlyph);
    drawGlyph(screen, state.chaserRow, state.chaserCol, kChaserGlyph);
    mainLoop(services, state);
}

}  // namespace zep
