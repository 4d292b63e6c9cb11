#include "system/SystemTimeline.hpp"

#include <cstdint>
#include <ctime>

#include "system/MonotonicTime.hpp"

namespace zep {

Instant SystemTimeline::now() {
    return Instant(static_cast<std::int64_t>(monotonicNow()));
}

void SystemTimeline::sleepUntil(Instant instant) {
    if (instant.count() > 0) zep::sleepUntil(static_cast<std::uint64_t>(instant.count()));
}

Timeline& systemTimeline() {
    static SystemTimeline timeline;
    return timeline;
}

Single SystemTimeline::secondsSinceMidnightAt(Instant instant) {
    // The time of day now, less the steady time since the instant.
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const Instant since = now() - instant;
    constexpr auto kBillion = static_cast<std::int64_t>(kNanosecondsPerSecond);
    const std::int64_t nanoseconds =
        static_cast<std::int64_t>(wall.tv_sec) * kBillion + wall.tv_nsec - since.count();
    return clock_.readingOf(nanoseconds);
}

}  // namespace zep
