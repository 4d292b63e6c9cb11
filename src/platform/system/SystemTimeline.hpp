#pragma once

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
    SystemClock clock_;
};

// The one the program shares among its users.
Timeline& systemTimeline();

}  // namespace zep
