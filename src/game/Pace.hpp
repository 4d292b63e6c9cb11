#pragma once

#include "core/Clock.hpp"
#include "game/GameServices.hpp"
#include "game/PacedClock.hpp"
#include "game/PacedKeyboard.hpp"

namespace zep {

// The game's pace is counted in loop passes: one second of calibration passes (a clock reading
// each) gives calibrationCount, and the chaser waits calibrationCount * (10 - level) / 200 inner
// passes (a key poll and ten random draws each) between its steps. Two figures follow:
// - the chaser's speed depends only on the ratio R of an inner pass's cost to a calibration
//   pass's: 200 / ((10 - level) * R) steps a second;
// - the score, one point per inner pass, grows by calibrationCount / R points a second.
// Both passes get a fixed cost from busy work, tuned once, so that both figures are the same on
// every machine.
struct Pace {
    // Nanoseconds per calibration pass: calibrationCount is then about 20,000, so survival adds
    // about 2,500 points a second, a heart (100000 points) is worth 40 s of survival, and 2^24,
    // where single precision stops adding single points, lies nearly two hours away.
    static constexpr double kCalibrationPassNanoseconds = 50'000.0;
    // Inner-pass cost in calibration passes: the level-1 chaser makes about 2.8 steps a second.
    static constexpr double kInnerPassRatio = 8.0;
};

// Tunes the calibration clock's and the keyboard's busy work, measuring the game's own inner
// pass with `keyboard` and a generator and state of its own, so that the game's draws and state
// stay untouched.
void tunePace(Stopwatch& stopwatch, PacedClock& calibrationClock, PacedKeyboard& keyboard,
              const GameServices& services);

}  // namespace zep
