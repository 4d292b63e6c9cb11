#pragma once

#include <atomic>
#include <cstdint>

#include "core/Timeline.hpp"
#include "system/SystemClock.hpp"

namespace zep {

// Steady time from the monotonic clock, and the local time of day along it from the real-time
// clock.
class SystemTimeline final : public Timeline {
public:
    Instant now() override;
    void sleepUntil(Instant instant) override;
    Single secondsSinceMidnightAt(Instant instant) override;

private:
    // Nanoseconds the real-time clock is ahead of the monotonic one.
    std::int64_t realTimeLead();

    SystemClock clock_;
    // The lead that readings are taken along, so that an instant reads the same each time it is
    // asked: a lead read afresh moves with any delay between its two clock readings.
    std::atomic<std::int64_t> lead_{0};
    std::atomic<bool> leadKnown_{false};
};

// The one the program shares among its users.
Timeline& systemTimeline();

}  // namespace zep
