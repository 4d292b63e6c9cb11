// The game's rules that name a header of the platform.
#include "terminal/TerminalDisplay.hpp"
