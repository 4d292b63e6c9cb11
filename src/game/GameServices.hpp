#pragma once

#include "core/Clock.hpp"
#include "core/Keyboard.hpp"
#include "core/RandomGenerator.hpp"
#include "core/Speaker.hpp"
#include "errors/ErrorTrap.hpp"
#include "records/RecordStore.hpp"
#include "screen/Screen.hpp"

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
    // The clock the one-second calibration reads: the same time of day, with the busy work that
    // fixes a calibration pass's cost. Every other reading (the seed) takes `clock`.
    Clock& calibrationClock = clock;
};

}  // namespace zep
