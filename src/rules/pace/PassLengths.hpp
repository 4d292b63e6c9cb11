#pragma once

#include <chrono>

namespace zep {

// The game's pace is counted in loop passes: one second of calibration passes gives
// calibrationCount, and the chaser waits calibrationCount * (10 - level) / 200 inner passes
// between its steps. Each pass is given a length in steady time instead of a cost in work: pass n
// of a calibration or of a game is due at its start plus the lengths of the passes before it.
// The passes that nobody can see run in a burst when something visible is due (a key, the
// chaser's step, the calibration's end) and the game sleeps in between, so that it takes no
// processor time while it waits and keeps its pace however busy the machine is. Where the rules
// say that the passes never wait and that play reads no clock, this is the one departure: the
// passes, their order and their effects are the rules', only their times are kept by a clock.
struct PassLengths {
    // A calibration pass: calibrationCount comes out at about 20,000, so survival adds about
    // 2,500 points a second, a heart (100000 points) is worth 40 s of survival, and 2^24, where
    // single precision stops adding single points, lies nearly two hours of play away.
    static constexpr std::chrono::microseconds kCalibrationPass{50};
    // An inner pass, eight calibration passes: the first wave's chaser makes
    // 200 / ((10 - 1) * 8), about 2.8 steps a second, and the ninth's 25.
    static constexpr std::chrono::microseconds kInnerPass{400};
    // Longer than this late for what it waited for, the game was kept from running (a stop, a
    // terminal that does not read, a machine that hung): the schedule moves by the time lost, so
    // the player does not come back to a burst of chaser steps. Shorter delays (a busy processor,
    // a quota's throttling within its 100 ms period) are caught up, so the pace holds.
    static constexpr std::chrono::milliseconds kStallLimit{100};
};

}  // namespace zep
