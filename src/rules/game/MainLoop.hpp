#pragma once

#include <cstdint>

#include "game/GameServices.hpp"
#include "game/GameState.hpp"

namespace zep {

// Play: waves of hearts, inner-loop passes that read and handle keys, and chaser steps, until
// capture or a hazard throws PlayOver.
[[noreturn]] void mainLoop(GameServices& services, GameState& state);

// Inner pass n (from 1) of a chaser step, the game's hot path: the score, one key polled and
// handled, ten discarded draws as the pause. The pace keeps the pass's time; no allocation.
void innerPass(GameServices& services, GameState& state, std::int64_t n);

// Places and draws five hearts in steady red (the colour stays red), counts the wave.
void spawnWave(GameServices& services, GameState& state);

// Erases the chaser, restores what it covered, moves it one cell toward the player and draws
// it; throws PlayOver, without drawing it, when it lands on the player.
void stepChaser(GameServices& services, GameState& state);

}  // namespace zep
