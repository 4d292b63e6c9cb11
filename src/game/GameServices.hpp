#pragma once

#include "console/Clock.hpp"
#include "console/Keyboard.hpp"
#include "console/RandomGenerator.hpp"
#include "console/Screen.hpp"
#include "console/Speaker.hpp"
#include "records/ErrorTrap.hpp"
#include "records/RecordStore.hpp"

namespace zep {

// What the game works with. The program backs it with the terminal, the sound device, the
// system clock and the current directory; tests back it with fakes.
struct GameServices {
    Screen& screen;
    Keyboard& keyboard;
    Speaker& speaker;
    Clock& clock;
    RandomGenerator& random;
    RecordStore& records;
    ErrorTrap& trap;
};

}  // namespace zep
