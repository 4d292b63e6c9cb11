#pragma once

#include <cstdint>

#include "core/Clock.hpp"
#include "game/BusyWork.hpp"

namespace zep {

// The clock that the one-second calibration reads. Each reading is the time of day of the clock
// it wraps, preceded by a tuned amount of busy work, so that a calibration pass costs the
// same on every machine instead of whatever a clock system call costs; the one-second count,
// and with it the score's rate, then comes out the same everywhere.
class PacedClock final : public Clock {
public:
    PacedClock(Clock& clock, BusyWork& work) noexcept : clock_(clock), work_(work) {}

    Single secondsSinceMidnight() override {
        work_.spend(ballast_);
        return clock_.secondsSinceMidnight();
    }

    // The units of busy work per reading; 0 makes the reading as dear as the wrapped clock's.
    void setBallast(std::uint32_t units) noexcept { ballast_ = units; }
    [[nodiscard]] std::uint32_t ballast() const noexcept { return ballast_; }

private:
    Clock& clock_;
    BusyWork& work_;
    std::uint32_t ballast_ = 0;
};

}  // namespace zep
