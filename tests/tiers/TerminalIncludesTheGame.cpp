// The platform that names a header of the game's rules.
#include "game/GameState.hpp"
