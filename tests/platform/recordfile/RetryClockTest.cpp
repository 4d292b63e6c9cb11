#include <gtest/gtest.h>

#include <chrono>

#include "recordfile/RetryClock.hpp"

namespace zep {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The clock reads the steady clock's time, in nanoseconds, and a pause lasts its length on it.
TEST(RetryClockTest, TheMonotonicClockReadsSteadyTimeAndPausesForTheLengthAsked) {
    RetryClock& clock = monotonicRetryClock();
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    const nanoseconds start = clock.now();
    const auto after = std::chrono::steady_clock::now().time_since_epoch();
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);

    clock.pause(milliseconds(5));
    EXPECT_GE(clock.now() - start, milliseconds(5));
}

}  // namespace
}  // namespace zep
