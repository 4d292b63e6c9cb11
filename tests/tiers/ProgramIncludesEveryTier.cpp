// The program, which may name the headers of every tier: the control that the others fail for
// the tiers alone.
#include "game/GameState.hpp"
#include "screen/Screen.hpp"
#include "terminal/TerminalDisplay.hpp"
