#pragma once

#include <cstdint>

#include "core/Clock.hpp"

namespace zep {

// The local time of day from the operating system's real-time clock.
class SystemClock final : public Clock {
public:
    SystemClock();

    Single secondsSinceMidnight() override;
    // The reading for a moment given as nanoseconds since the epoch.
    Single readingOf(std::int64_t epochNanoseconds) noexcept;

    // The reading for a moment given as UTC seconds and nanoseconds since the epoch, with the
    // local zone's offset from UTC in seconds; hundredths are truncated.
    static Single readingAt(std::int64_t utcSeconds, std::int64_t nanoseconds,
                            std::int64_t utcOffset) noexcept;

private:
    std::int64_t utcOffsetAt(std::int64_t utcSeconds) noexcept;

    std::int64_t offsetWindow_ = INT64_MIN;  // no window cached yet
    std::int64_t utcOffset_ = 0;
};

}  // namespace zep
