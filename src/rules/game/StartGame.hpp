#pragma once

#include "core/Clock.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"

namespace zep {

// Opens a game: title banner, key wait (blocking), speed calibration, hazards, player and chaser,
// then play. Leaves only by PlayOver (or an error), never by returning.
[[noreturn]] void startGame(GameServices& services, GameState& state);

// Counts the passes of a light loop (one reading of `clock`, which the game gives a fixed cost,
// one comparison, one increment) that fit into one second and keeps the count in
// calibrationCount, the start reading in calibrationStart.
void calibrateSpeed(Clock& clock, GameState& state);

}  // namespace zep
