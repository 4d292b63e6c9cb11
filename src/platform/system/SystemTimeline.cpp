#include "system/SystemTimeline.hpp"

#include <cstdint>
#include <cstdlib>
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

namespace {

constexpr auto kBillion = static_cast<std::int64_t>(kNanosecondsPerSecond);
// A pair of readings this far apart was not split by a preemption.
constexpr std::int64_t kTightPair = 20'000;
constexpr int kPairAttempts = 4;
// A lead that moved by more than this is a setting of the real-time clock, not the spread of
// its readings; both clocks are slewed alike, so nothing else moves it.
constexpr std::int64_t kClockSet = 1'000'000;

std::int64_t realTimeNanoseconds() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return static_cast<std::int64_t>(wall.tv_sec) * kBillion + wall.tv_nsec;
}

}  // namespace

std::int64_t SystemTimeline::realTimeLead() {
    std::int64_t lead = 0;
    for (int attempt = 0; attempt < kPairAttempts; ++attempt) {
        const auto before = static_cast<std::int64_t>(monotonicNow());
        const std::int64_t wall = realTimeNanoseconds();
        const auto after = static_cast<std::int64_t>(monotonicNow());
        lead = wall - (before + (after - before) / 2);
        if (after - before <= kTightPair) break;
    }
    const std::int64_t kept = lead_.load(std::memory_order_relaxed);
    if (leadKnown_.load(std::memory_order_relaxed) && std::abs(lead - kept) <= kClockSet) {
        return kept;
    }
    lead_.store(lead, std::memory_order_relaxed);
    leadKnown_.store(true, std::memory_order_relaxed);
    return lead;
}

Single SystemTimeline::secondsSinceMidnightAt(Instant instant) {
    // The time of day is the steady instant moved by the real-time clock's lead. The calibration
    // finds the instant a hundredth began and reads there again: a reading that came out a
    // hundredth early would look like one from before midnight and end its count at once.
    return clock_.readingOf(instant.count() + realTimeLead());
}

}  // namespace zep
