#include <gtest/gtest.h>

#include <ostream>

#include "core/Clock.hpp"

namespace zep {
namespace {

struct TimeOfDayCase {
    int h, m, s, c;
    double reading;
};
// A case's name is its time of day, so that the test's name is the same in every build.
void PrintTo(const TimeOfDayCase& t, std::ostream* out) {
    *out << t.h << ':' << t.m << ':' << t.s << '.' << t.c;
}

class ClockReading : public testing::TestWithParam<TimeOfDayCase> {};

TEST_P(ClockReading, CountsHundredthsAndRoundsToSingle) {
    const TimeOfDayCase t = GetParam();
    EXPECT_EQ(secondsFromTimeOfDay(t.h, t.m, t.s, t.c).value(), static_cast<float>(t.reading));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockReading,
    testing::Values(TimeOfDayCase{0, 0, 0, 0, 0.0}, TimeOfDayCase{12, 0, 0, 0, 43200.0},
                    // 0.01 is not a binary fraction: the quotient is rounded once, to single.
                    TimeOfDayCase{0, 0, 0, 1, 0.009999999776482582},
                    TimeOfDayCase{18, 12, 15, 99, 65535.98828125},
                    // From 65536 s on, readings are multiples of 1/128 s.
                    TimeOfDayCase{18, 12, 16, 1, 65536.0078125},
                    TimeOfDayCase{23, 59, 59, 99, 86399.9921875}));

}  // namespace
}  // namespace zep
