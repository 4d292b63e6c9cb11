/*
 * Turns one polled key into a redrawn player and then the consequences of the cell reached. The
 * move is clamped and drawn before the hearts and hazards are compared with the new position. A
 * matching heart is credited through collectHeart, which also keeps the wave count that mainLoop
 * reads, while a matching hazard leaves by exception.
 */
#include "game/HandleKey.hpp"

#include <optional>
#include <string_view>

#include "game/Movement.hpp"
#include "game/PlayOver.hpp"
#include "game/Playfield.hpp"

namespace zep {

namespace {

constexpr double kHeartPoints = 100000.0;

void applyMovement(GameState& state, std::string_view key) {
    if (const std::optional<Movement> movement = movementOf(key)) {
        state.playerRow = state.playerRow + movement->rows;
        state.playerCol = state.playerCol + movement->columns;
    }
}

// A step over the edge is undone: column 78 plus 1 gives 79, which goes back to 78.
void keepInsideField(GameState& state) {
    if (state.playerRow < kTopRow) state.playerRow = kTopRow;
    if (state.playerRow > kBottomRow) state.playerRow = kBottomRow;
    if (state.playerCol < kLeftColumn) state.playerCol = kLeftColumn;
    if (state.playerCol > kRightColumn) state.playerCol = kRightColumn;
}

void movePlayer(Screen& screen, GameState& state, std::string_view key) {
    const Screen::Batch batch(screen);
    drawGlyph(screen, state.playerRow, state.playerCol, kEmptyCell);
    applyMovement(state, key);
    keepInsideField(state);
    drawGlyph(screen, state.playerRow, state.playerCol, kPlayerGlyph);
}

}  // namespace

void handleKey(GameServices& services, GameState& state, const Text& key) {
    if (key.empty()) return;
    // The move is shown before the cell is tested: a heart's note may hold the game up.
    movePlayer(services.screen, state, key);
    for (int k = 1; k <= kItemsOfAKind; ++k) {
        if (state.playerRow == state.heartRow[k] && state.playerCol == state.heartCol[k]) {
            collectHeart(services, state, k);
        }
        if (state.playerRow == state.hazardRow[k] && state.playerCol == state.hazardCol[k]) {
            throw PlayOver{};
        }
    }
}

void collectHeart(GameServices& services, GameState& state, int k) {
    state.score = state.score + kHeartPoints;
    services.speaker.playNote("g");
    // Row and column 0 lie outside the player's range, so a taken heart cannot match again.
    state.heartRow[k] = 0.0;
    state.heartCol[k] = 0.0;
    state.waveCounter = state.waveCounter + 1.0;
    // spawnWave leaves the counter at 1, so the fifth heart makes it 6, and the 0 set here has
    // mainLoop place the next wave.
    if (state.waveCounter > static_cast<double>(kItemsOfAKind)) state.waveCounter = 0.0;
}

}  // namespace zep
