#pragma once

#include "core/Text.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"

namespace zep {

// Applies one polled key: a key that moves (movementOf) moves the player one cell, kept inside
// the field (Playfield.hpp); any key redraws the player and tests its cell. Throws PlayOver on a
// hazard.
void handleKey(GameServices& services, GameState& state, const Text& key);

// Credits heart k (1 to 5), whose cell the player has just taken.
void collectHeart(GameServices& services, GameState& state, int k);

}  // namespace zep
