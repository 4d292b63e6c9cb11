#include "game/CalibrationClock.hpp"

#include <algorithm>

#include "game/PassLengths.hpp"

namespace zep {

namespace {

// The first wait covers the whole second and a little more, so that a calibration on a clock
// that keeps time ends after one wait; a clock that lags is followed in short steps after it.
constexpr Instant kFirstWait = std::chrono::milliseconds(1010);
constexpr Instant kLaterWait = std::chrono::milliseconds(10);

}  // namespace

Single CalibrationClock::secondsSinceMidnight() {
    if (readings_++ == 0) {
        start_ = timeline_.now();
        passed_ = start_;
        return timeline_.secondsSinceMidnightAt(start_);
    }
    // Reading 1 is calibration pass 1's, due at the start.
    const Instant due = start_ + (readings_ - 2) * Instant(PassLengths::kCalibrationPass);
    if (due > passed_) {
        const Instant wake = std::max(due + kLaterWait, start_ + kFirstWait);
        timeline_.sleepUntil(wake);
        passed_ = timeline_.now();
    }
    return timeline_.secondsSinceMidnightAt(due);
}

}  // namespace zep
