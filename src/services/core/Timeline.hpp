#pragma once

#include <chrono>

#include "core/Single.hpp"

namespace zep {

// An instant of steady time, which no change of the time of day moves, from an arbitrary origin.
using Instant = std::chrono::nanoseconds;

// The steady time the game's pace is kept in, and the time of day along it.
class Timeline {
public:
    Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual ~Timeline() = default;

    virtual Instant now() = 0;
    // Returns at `instant` or soon after; at once for an instant already past.
    virtual void sleepUntil(Instant instant) = 0;
    // The time-of-day reading, as a Clock gives it, at `instant`, which is not later than now().
    virtual Single secondsSinceMidnightAt(Instant instant) = 0;
};

}  // namespace zep
