#pragma once

#include <cstdint>

#include "core/Clock.hpp"
#include "game/BusyWork.hpp"

namespace zep {

// The clock that the one-second calibration reads. Each reading is the time of day of the clock
// it wraps, preceded by a measured amount of busy work, so that a calibration pass costs the
// same on every machine instead of whatever a clock system call costs; the one-second count,
// and with it the score's rate, then comes out the same everywhere.
class PacedClock final : public Clock {
public:
    PacedClock(Clock& clock, BusyWork& work) noexcept : clock_(clock), work_(work) {}

    Single secondsSinceMidnight() override {
        work_.spend(ballast_);
        return clock_.secondsSinceMidnight();
    }

    // Sets the busy work per reading so that a reading costs `nanoseconds`; returns what one
    // bare reading of the wrapped clock costs.
    double tune(Stopwatch& stopwatch, double nanoseconds) {
        constexpr int kReadings = 4000;
        volatile float sink = 0.0F;
        const double bare = nanosecondsPerCall(
            stopwatch, kReadings, [&] { sink = clock_.secondsSinceMidnight().value(); });
        ballast_ = ballastFor(nanoseconds, bare, nanosecondsPerUnit(stopwatch, work_));
        return bare;
    }

    [[nodiscard]] std::uint32_t ballast() const noexcept { return ballast_; }

private:
    Clock& clock_;
    BusyWork& work_;
    std::uint32_t ballast_ = 0;
};

}  // namespace zep
