#pragma once

#include <cstdint>

#include "core/CpuClock.hpp"
#include "game/BusyWork.hpp"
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

    // Each cost is the cheapest of this many short rounds, which share their boundary readings,
    // so that an interrupt, or a cache emptied by another program, spoils some rounds and not
    // the figure.
    static constexpr int kTuningRounds = 100;

    // What the measured costs can be on a real machine, in nanoseconds. A figure outside is a
    // stall (time charged to the thread while it did other things, or a clock that does not
    // run), not a cost: a clock system call takes well under a few microseconds, a bare inner
    // pass under a few milliseconds, and a unit of busy work (a multiplication and an addition)
    // more than a twentieth of a nanosecond and less than the 20 ns of a 200 MHz processor.
    static constexpr double kDearestReading = 5'000.0;
    static constexpr double kDearestInnerPass = 5'000'000.0;
    static constexpr double kCheapestUnit = 0.05;
    static constexpr double kDearestUnit = 20.0;

    // The ballast used when a cost stays outside those bounds: what the tuning gives a machine
    // whose unit of busy work takes 1.1 ns (four cycles at 3.7 GHz). The two passes then still
    // cost one to eight on any machine, so the chaser keeps its pace; only the score's rate
    // follows the processor's speed.
    static constexpr std::uint32_t kFixedReadingUnits = 46'000;
    static constexpr std::uint32_t kFixedPollUnits = 368'000;
};

// What the tuning measured: the cheapest cost in nanoseconds of a unit of busy work, of a bare
// clock reading and of a bare inner pass, each 0 until measured.
struct PaceTuning {
    double unit = 0.0;
    double reading = 0.0;
    double innerPass = 0.0;
    // The figure that stayed outside its bounds in every try (and is the last one measured), or
    // null. The fixed ballast is then set.
    const char* stalled = nullptr;
};

// Tunes the calibration clock's and the keyboard's busy work `work`, timed by `cpu`, measuring
// the game's own inner pass with `keyboard` and a generator and state of its own, so that the
// game's draws and state stay untouched.
PaceTuning tunePace(CpuClock& cpu, BusyWork& work, PacedClock& calibrationClock,
                    PacedKeyboard& keyboard, const GameServices& services);

}  // namespace zep
