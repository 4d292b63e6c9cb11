#pragma once

#include <cstdint>

#include "core/Keyboard.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"

namespace zep {

// Where game over begins: at its first step after play, or at reading the record after the
// error trap's recovery, with the screen left as it is.
enum class GameOverStep : std::uint8_t { ShowScore, ReadRecord };

// What the player chose at the end of game over.
enum class GameOverResult : std::uint8_t { NewGame, EndProgram };

// The whole of game over from `from` on. An error while the trap is armed writes the default
// record and goes back to reading the record; any other error escapes. Raises BreakRequest
// and InputEnded.
GameOverResult gameOver(GameServices& services, const GameState& state,
                        GameOverStep from = GameOverStep::ShowScore);

// The game-over screen with the score, and the note "C".
void showGameOver(GameServices& services, const GameState& state);

// Reads the record and either takes the new holder's name and stores it, or shows the holder.
void settleRecord(GameServices& services, const GameState& state);

// Waits until a key other than the four arrows comes; arrows are consumed and ignored.
void waitForNonArrowKey(Keyboard& keyboard);

// Asks "Chces novou hru (A/N)" on a cleared screen until the answer is a, A, n or N.
GameOverResult askForNewGame(GameServices& services);

}  // namespace zep
