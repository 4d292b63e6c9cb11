#include "game/MainLoop.hpp"

#include <cstdint>

#include "game/FieldColours.hpp"
#include "game/HandleKey.hpp"
#include "game/PlayOver.hpp"
#include "game/Playfield.hpp"

namespace zep {

namespace {

// calibrationCount * (10 - level) / 200, written with the product before the division so
// that the double-precision result, and its rounding at the store, come out exactly.
Single delayCountFor(Single calibrationCount, Single level) {
    const double count = calibrationCount;
    return count / 20.0 - (static_cast<double>(level) * count) / 200.0;
}

// One step toward the player on one axis; at most one of the two tests takes effect.
void stepToward(Single& chaser, Single target) {
    if (chaser - target < 0.0) chaser = chaser + 1.0;
    if (chaser - target > 0.0) chaser = chaser - 1.0;
}

// How many inner passes a delayCount makes: its whole part, none below 1.
std::int64_t innerPassesOf(Single delayCount) {
    const double count = delayCount;
    return count >= 1.0 ? static_cast<std::int64_t>(count) : 0;
}

void restoreCoveredCell(Screen& screen, const GameState& state) {
    const Single row = state.chaserRow;
    const Single col = state.chaserCol;
    for (int k = 1; k <= kItemsOfAKind; ++k) {
        if (row == state.heartRow[k] && col == state.heartCol[k]) {
            drawGlyphIn(screen, row, col, kUncoveredColour, kHeartGlyph);
        }
        if (row == state.hazardRow[k] && col == state.hazardCol[k]) {
            drawGlyphIn(screen, row, col, kUncoveredColour, kHazardGlyph);
        }
    }
}

}  // namespace

void innerPass(GameServices& services, GameState& state, std::int64_t n) {
    state.score = state.score + 1.0;
    // The pass runs at its time, with the key that came in it; the poll itself never waits.
    services.pace.awaitInnerPass(n);
    state.lastKey = services.keyboard.pollKey();
    handleKey(services, state, state.lastKey);
    // The pause between chaser steps is spent on ten discarded draws.
    for (int i = 0; i < 10; ++i) {
        static_cast<void>(services.random.nextUniform());
    }
}

void spawnWave(GameServices& services, GameState& state) {
    for (int k = 1; k <= kItemsOfAKind; ++k) {
        state.heartRow[k] = randomCoordinate(services.random, kPlacedRows);
        state.heartCol[k] = randomCoordinate(services.random, kItemColumns);
        drawGlyphIn(services.screen, state.heartRow[k], state.heartCol[k], kHeartColour,
                    kHeartGlyph);
    }
    state.waveCounter = state.waveCounter + 1.0;
    state.level = state.level + 1.0;
}

void stepChaser(GameServices& services, GameState& state) {
    Screen& screen = services.screen;
    // The whole step shows at once: the chaser never flickers off between its two cells.
    const Screen::Batch batch(screen);
    drawGlyph(screen, state.chaserRow, state.chaserCol, kEmptyCell);
    restoreCoveredCell(screen, state);
    screen.setColour(kChaserColour);
    stepToward(state.chaserRow, state.playerRow);
    stepToward(state.chaserCol, state.playerCol);
    if (state.chaserRow == state.playerRow && state.chaserCol == state.playerCol) {
        throw PlayOver{};
    }
    drawGlyph(screen, state.chaserRow, state.chaserCol, kChaserGlyph);
}

void mainLoop(GameServices& services, GameState& state) {
    const PassPace::Play play(services.pace);
    for (;;) {
        if (state.waveCounter == 0.0) spawnWave(services, state);
        state.delayCount = delayCountFor(state.calibrationCount, state.level);
        // The loop and the pace share one count: a single-precision n that runs from 1 while
        // n <= delayCount makes exactly these passes, as delayCount never nears 2^24.
        const std::int64_t passes = innerPassesOf(state.delayCount);
        services.pace.innerPassesBeforeStep(passes);
        for (std::int64_t n = 1; n <= passes; ++n) {
            innerPass(services, state, n);
        }
        stepChaser(services, state);
    }
}

}  // namespace zep
