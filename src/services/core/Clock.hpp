#pragma once

#include "core/Single.hpp"

namespace zep {

// The local time of day, as the game reads it to seed its generator and to calibrate its pace.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    // Seconds since local midnight in hundredths, 0 up to below 86400, rounded to single.
    virtual Single secondsSinceMidnight() = 0;
};

// The reading for a time of day: ((h*60+m)*60+s)*100+c hundredths, divided by 100 in double
// precision and rounded to single precision.
Single secondsFromTimeOfDay(int hours, int minutes, int seconds, int hundredths) noexcept;

}  // namespace zep
