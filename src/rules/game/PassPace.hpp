#pragma once

#include <cstdint>

namespace zep {

// What the game tells the clock of its passes: where a calibration and a game's play begin, and
// how many inner passes come before the next chaser step, the next thing the player sees.
class PassPace {
public:
    PassPace() = default;
    PassPace(const PassPace&) = delete;
    PassPace& operator=(const PassPace&) = delete;
    virtual ~PassPace() = default;

    // The next reading of the calibration clock is the calibration's start.
    virtual void startCalibration() = 0;
    // The first inner pass of play is due now.
    virtual void startPlay() = 0;
    // The next `count` inner passes (none at all from the tenth wave on) precede the chaser's step.
    virtual void innerPassesBeforeStep(std::int64_t count) = 0;

    // A pace that keeps no time, for passes that run as fast as they can.
    static PassPace& none() noexcept;
};

}  // namespace zep
