#include "pace/CalibrationClock.hpp"

#include <algorithm>

#include "pace/PassLengths.hpp"

namespace zep {

namespace {

// The first wait covers the whole second and a little more, so that a calibration on a clock
// that keeps time ends after one wait; a clock that lags is followed in short steps after it.
constexpr Instant kFirstWait = std::chrono::milliseconds(1010);
constexpr Instant kLaterWait = std::chrono::milliseconds(10);
// The clock reads hundredths: its reading has changed within the last one.
constexpr Instant kTick = std::chrono::milliseconds(10);
constexpr Instant kTickPrecision = std::chrono::microseconds(1);

}  // namespace

// The first instant, at most a tick before `now`, whose reading is the one at `now`: the tick of
// the clock that began it.
Instant CalibrationClock::tickBefore(Instant now) {
    const Single reading = timeline_.secondsSinceMidnightAt(now);
    Instant before = now - kTick;
    Instant at = now;
    if (timeline_.secondsSinceMidnightAt(before) == reading) return before;
    while (at - before > kTickPrecision) {
        const Instant middle = before + (at - before) / 2;
        if (timeline_.secondsSinceMidnightAt(middle) == reading) {
            at = middle;
        } else {
            before = middle;
        }
    }
    return at;
}

Single CalibrationClock::secondsSinceMidnight() {
    if (readings_++ == 0) {
        // The second is counted from the tick that began the start's reading, so that the count
        // is the same whenever within a hundredth the calibration begins.
        passed_ = timeline_.now();
        schedule_ = PassSchedule(tickBefore(passed_), PassLengths::kCalibrationPass);
        return timeline_.secondsSinceMidnightAt(schedule_.start());
    }
    // Reading 1 is calibration pass 1's, due at the start.
    const Instant due = schedule_.due(readings_ - 1);
    if (due > passed_) {
        const Instant wake = std::max(due + kLaterWait, schedule_.start() + kFirstWait);
        timeline_.sleepUntil(wake);
        passed_ = timeline_.now();
    }
    return timeline_.secondsSinceMidnightAt(due);
}

}  // namespace zep
