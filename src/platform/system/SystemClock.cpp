/*
 * Turns a moment in UTC into the local time of day. A live reading and a given epoch moment take
 * the same path: utcOffsetAt supplies the zone's offset, cached per window, and readingAt does the
 * arithmetic from there.
 */
#include "system/SystemClock.hpp"

#include <ctime>

namespace zep {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Zone offsets change (daylight saving) only on quarter-hour boundaries of UTC, so one
// offset serves a whole window.
constexpr std::int64_t kOffsetWindow = 900;
constexpr std::int64_t kNanosecondsPerHundredth = 10'000'000;

// Rounds down where `/` rounds toward zero, so moments before 1970 fall in the right day:
// floorDiv(-1, 86400) is -1, not 0. Holds for a positive `b`.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

SystemClock::SystemClock() {
    utcOffsetAt(static_cast<std::int64_t>(std::time(nullptr)));
}

Single SystemClock::secondsSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const auto utcSeconds = static_cast<std::int64_t>(ts.tv_sec);
    return readingAt(utcSeconds, ts.tv_nsec, utcOffsetAt(utcSeconds));
}

Single SystemClock::readingOf(std::int64_t epochNanoseconds) noexcept {
    constexpr std::int64_t kBillion = 1'000'000'000;
    const std::int64_t utcSeconds = floorDiv(epochNanoseconds, kBillion);
    // The remainder is never negative: -1 ns splits into second -1 and 999,999,999 ns.
    return readingAt(utcSeconds, epochNanoseconds - utcSeconds * kBillion, utcOffsetAt(utcSeconds));
}

Single SystemClock::readingAt(std::int64_t utcSeconds, std::int64_t nanoseconds,
                              std::int64_t utcOffset) noexcept {
    const std::int64_t local = utcSeconds + utcOffset;
    const std::int64_t ofDay = local - floorDiv(local, kSecondsPerDay) * kSecondsPerDay;
    const auto hours = static_cast<int>(ofDay / 3600);
    const auto minutes = static_cast<int>(ofDay / 60 % 60);
    const auto seconds = static_cast<int>(ofDay % 60);
    const auto hundredths = static_cast<int>(nanoseconds / kNanosecondsPerHundredth);
    return secondsFromTimeOfDay(hours, minutes, seconds, hundredths);
}

std::int64_t SystemClock::utcOffsetAt(std::int64_t utcSeconds) noexcept {
    const std::int64_t window = floorDiv(utcSeconds, kOffsetWindow);
    // The initial INT64_MIN matches no quotient by 900, so the first call looks the offset up.
    if (window != offsetWindow_) {
        const auto t = static_cast<std::time_t>(utcSeconds);
        std::tm local{};
        // A failed conversion counts as UTC, and that zero is kept for the whole window.
        utcOffset_ = localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : 0;
        offsetWindow_ = window;
    }
    return utcOffset_;
}

}  // namespace zep
