#pragma once

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace zep {

inline constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Nanoseconds of monotonic time, which no change of the time of day moves: the sound's timers
// run on it so that they never disturb the clock the game reads.
inline std::uint64_t monotonicNow() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// Sleeps until a monotonic deadline; an absolute deadline keeps a periodic timer from drifting.
inline void sleepUntil(std::uint64_t deadline) noexcept {
    const timespec at{static_cast<std::time_t>(deadline / kNanosecondsPerSecond),
                      static_cast<long>(deadline % kNanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace zep
