#pragma once

#include <cstdint>

#include "core/Clock.hpp"
#include "core/Timeline.hpp"
#include "pace/PassSchedule.hpp"

namespace zep {

// The clock the one-second calibration reads. Its first reading after restart() is the
// calibration's start, taken at the tick of the clock that began the reading it gives now; the
// reading of calibration pass k is the time of day at the start plus k - 1 calibration passes. A
// reading is given only once its time has passed, and the clock sleeps to get there in a few long
// waits rather than one per pass, so the count follows from the time of day and the schedule alone,
// whatever else the machine runs.
class CalibrationClock final : public Clock {
public:
    explicit CalibrationClock(Timeline& timeline) noexcept : timeline_(timeline) {}

    void restart() noexcept { readings_ = 0; }
    Single secondsSinceMidnight() override;

private:
    Instant tickBefore(Instant now);

    Timeline& timeline_;
    std::int64_t readings_ = 0;
    PassSchedule schedule_;
    // Every instant up to here has passed: its reading can be given without a wait.
    Instant passed_{};
};

}  // namespace zep
