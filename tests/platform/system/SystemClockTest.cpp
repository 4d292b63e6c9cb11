#include <gtest/gtest.h>

#include <cstdint>

#include "system/SystemClock.hpp"

namespace zep {
namespace {

// Midnight UTC at the start of 1 January 2024, in seconds since the epoch.
constexpr std::int64_t kMidnight2024 = 1704067200;

TEST(SystemClockReading, TruncatesToHundredthsAndWrapsAtMidnight) {
    EXPECT_EQ(SystemClock::readingAt(kMidnight2024 - 1, 999'999'999, 0).value(), 86399.9921875F);
    EXPECT_EQ(SystemClock::readingAt(kMidnight2024, 0, 0).value(), 0.0F);
    EXPECT_EQ(SystemClock::readingAt(kMidnight2024, 9'999'999, 0).value(), 0.0F);
    EXPECT_EQ(SystemClock::readingAt(kMidnight2024 + 3661, 500'000'000, 0).value(), 3661.5F);
}

TEST(SystemClockReading, AppliesTheZoneOffsetOnEitherSideOfUtcMidnight) {
    // 23:30 UTC is 01:30 the next day two hours east, and 21:30 two hours west.
    const std::int64_t lateUtc = kMidnight2024 - 1800;
    EXPECT_EQ(SystemClock::readingAt(lateUtc, 0, 7200).value(), 5400.0F);
    EXPECT_EQ(SystemClock::readingAt(lateUtc, 0, -7200).value(), 77400.0F);
    // Before the epoch the day still starts at local midnight.
    EXPECT_EQ(SystemClock::readingAt(-1, 0, 0).value(), 86399.0F);
}

TEST(SystemClock, ReadsATimeOfDayThatAdvances) {
    SystemClock clock;
    const double first = clock.secondsSinceMidnight();
    ASSERT_GE(first, 0.0);
    ASSERT_LT(first, 86400.0);
    // Readings step by hundredths; wait (bounded) until one differs, unless midnight passed.
    double later = first;
    for (int i = 0; i < 10'000'000 && later == first; ++i)
        later = clock.secondsSinceMidnight();
    EXPECT_TRUE(later > first || later < 1.0);
}

}  // namespace
}  // namespace zep
