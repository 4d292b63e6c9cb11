#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "system/SystemClock.hpp"
#include "system/SystemTimeline.hpp"

namespace zep {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How far the reading `to` is ahead of `from`, across midnight too: negative when behind.
double aheadBy(double from, double to) {
    return std::remainder(to - from, 86400.0);
}

// Readings are cut to hundredths and held in single precision, off by less than a hundredth.
constexpr double kHundredth = 0.01;

TEST(SystemTimeline, NowNeverGoesBack) {
    SystemTimeline timeline;
    Instant last = timeline.now();
    for (int i = 0; i < 100'000; ++i) {
        const Instant next = timeline.now();
        ASSERT_GE(next, last) << "reading " << i;
        last = next;
    }
}

TEST(SystemTimeline, SleepUntilReturnsAtOrAfterTheInstantAndAtOnceForOneThatIsPast) {
    SystemTimeline timeline;
    const Instant wake = timeline.now() + milliseconds(5);
    timeline.sleepUntil(wake);
    EXPECT_GE(timeline.now(), wake);
    // A past instant, and the origin itself, return without a wait to the end of time.
    timeline.sleepUntil(timeline.now() - seconds(1));
    timeline.sleepUntil(Instant{0});
}

// The shared timeline reads the steady clock's time, in nanoseconds, and a sleep lasts its
// length on it.
TEST(SystemTimeline, TheSharedOneReadsSteadyTimeAndSleepsForTheLengthAsked) {
    Timeline& timeline = systemTimeline();
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    const Instant start = timeline.now();
    const auto after = std::chrono::steady_clock::now().time_since_epoch();
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);

    timeline.sleepUntil(timeline.now() + milliseconds(5));
    EXPECT_GE(timeline.now() - start, milliseconds(5));
}

// A local zone of the test's own (a rule, so that no zone database is needed) for as long as it
// lives; the one found is put back.
class OwnZone {
public:
    OwnZone() {
        const char* const found = std::getenv("TZ");  // NOLINT(concurrency-mt-unsafe)
        if (found != nullptr) saved_ = found;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // NOLINT(concurrency-mt-unsafe)
        ::tzset();
    }
    OwnZone(const OwnZone&) = delete;
    OwnZone& operator=(const OwnZone&) = delete;
    ~OwnZone() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        } else {
            ::unsetenv("TZ");  // NOLINT(concurrency-mt-unsafe)
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

// The time of day at an instant is the clock's reading then: now, and two seconds ago, which is
// the reading at the instant less two seconds of steady time.
TEST(SystemTimeline, TheTimeOfDayAtAnInstantIsTheClocksReadingThen) {
    const OwnZone zone;
    SystemClock clock;
    SystemTimeline timeline;
    for (const seconds back : {seconds(0), seconds(2)}) {
        const double before = clock.secondsSinceMidnight();
        const Instant instant = timeline.now();
        const double after = clock.secondsSinceMidnight();
        const double then =
            timeline.secondsSinceMidnightAt(instant - back) + static_cast<double>(back.count());
        EXPECT_GE(aheadBy(before, then), -kHundredth) << back.count() << " s back";
        EXPECT_GE(aheadBy(then, after), -kHundredth) << back.count() << " s back";
    }
}

// The calibration finds the first instant of a hundredth and reads there again; a reading taken
// along a lead read afresh each time came out a hundredth early whenever the two clock readings
// behind it were split, and the count of the second ended at once. One instant reads the same
// however often it is asked, the nanosecond after a hundredth began included.
TEST(SystemTimeline, AnInstantReadsTheSameEveryTimeEvenAsItsHundredthBegins) {
    const OwnZone zone;
    SystemTimeline timeline;
    Instant at = timeline.now();
    const Single reading = timeline.secondsSinceMidnightAt(at);
    Instant before = at - milliseconds(10);
    ASSERT_NE(timeline.secondsSinceMidnightAt(before), reading);
    while (at - before > Instant(1)) {
        const Instant middle = before + (at - before) / 2;
        (timeline.secondsSinceMidnightAt(middle) == reading ? at : before) = middle;
    }
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(timeline.secondsSinceMidnightAt(at), reading) << "read " << i + 1 << " times";
        ASSERT_NE(timeline.secondsSinceMidnightAt(before), reading) << "read " << i + 1 << " times";
    }
}

}  // namespace
}  // namespace zep
