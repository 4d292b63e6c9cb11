#pragma once

#include "core/Clock.hpp"
#include "core/Keyboard.hpp"
#include "core/RandomGenerator.hpp"
#include "core/RecordStore.hpp"
#include "core/Speaker.hpp"
#include "errors/ErrorTrap.hpp"
#include "pace/PassPace.hpp"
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
    // The clock the one-second calibration reads: the time of day at each calibration pass's
    // time. Every other reading (the seed) takes `clock`.
    Clock& calibrationClock = clock;
    // Told where the calibration and play begin and when the chaser steps, so that the passes
    // keep their times; by default they run as fast as they can.
    PassPace& pace = PassPace::none();
};

}  // namespace zep
