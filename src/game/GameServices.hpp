#pragma once

#include "core/Clock.hpp"
#include "core/Keyboard.hpp"
#include "core/RandomGenerator.hpp"
#include "screen/Screen.hpp"
#include "core/Speaker.hpp"
#include "errors/ErrorTrap.hpp"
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
