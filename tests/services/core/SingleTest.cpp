#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>

#include "core/ProgramError.hpp"
#include "core/Single.hpp"

namespace zep {
namespace {

constexpr double kLargestDraw = 1.0 - 1.0 / 16777216.0;

TEST(Single, StoringRoundsToNearestWithTiesToEven) {
    // Halfway between two singles, a store picks the one with the even last bit.
    EXPECT_EQ(Single(16777216.0 + 1.0).value(), 16777216.0F);
    EXPECT_EQ(Single(16777219.0).value(), 16777220.0F);
    EXPECT_EQ(Single(0.1).value(), 0.1F);
}

TEST(Single, ExpressionsOfStoredValuesAreEvaluatedInDouble) {
    // 16777215 * 9 has no single-precision form; the double keeps it exact.
    const Single count(16777215.0);
    const Single level(1.0);
    const double delay = count * (10 - level) / 200;
    EXPECT_EQ(delay, 754974.675);
    EXPECT_EQ(Single(delay).value(), 754974.6875F);
}

TEST(Single, ComparesWithAnUnroundedSum) {
    // start + 1 lies halfway between two singles and would round down to the reading if stored.
    const Single start(65535.98828125);
    const Single reading(65536.984375);
    EXPECT_TRUE(reading < start + 1);
    EXPECT_FALSE(Single(start + 1) > reading);
    // A reading exactly one second later is not below the earlier one plus 1.
    EXPECT_FALSE(Single(43201.5) < Single(43200.5) + 1);
}

TEST(FloorOf, TakesTheLargestWholeNumberNotAbove) {
    EXPECT_EQ(floorOf(3.7), 3.0);
    EXPECT_EQ(floorOf(-0.5), -1.0);
    EXPECT_EQ(floorOf(5.0), 5.0);
    EXPECT_EQ(floorOf(1e20), 1e20);  // no conversion to an integer type
}

TEST(FloorOf, PicksEveryWholeNumberFromOneToNForAnyDraw) {
    const Single largest(kLargestDraw);
    ASSERT_EQ(static_cast<double>(largest), kLargestDraw);
    for (const double n : {5.0, 22.0, 72.0, 77.0}) {
        EXPECT_EQ(floorOf(largest * n) + 1, n) << n;
        EXPECT_EQ(floorOf(Single(0.0) * n) + 1, 1.0) << n;
    }
    EXPECT_EQ(floorOf(largest * 5 + 1), 5.0);
    EXPECT_EQ(floorOf(Single(0.0) * 5 + 1), 1.0);
}

struct RoundCase {
    double x;
    std::int16_t expected;
};
// A case's name is its number, so that the test's name is the same in every build.
void PrintTo(const RoundCase& c, std::ostream* out) {
    *out << std::setprecision(17) << c.x;
}

class RoundToInt16 : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt16, RoundsHalfwayValuesToEven) {
    EXPECT_EQ(roundToInt16(GetParam().x), GetParam().expected) << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundToInt16,
                         testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                                         RoundCase{0.5, 0}, RoundCase{-0.5, 0},
                                         RoundCase{1.4999999, 1}, RoundCase{20.0, 20},
                                         RoundCase{32767.4, 32767}, RoundCase{-32768.5, -32768},
                                         RoundCase{0.49999999999999994, 0}));

TEST(RoundToInt16, RaisesOverflowBeyondSixteenBits) {
    for (const double x :
         {32767.5, -32768.6, 1e10, -1e10, 1e300, -1e300, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        try {
            (void)roundToInt16(x);
            ADD_FAILURE() << "no error for " << x;
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.number(), error::Overflow) << x;
            EXPECT_STREQ(e.what(), "Overflow");
        }
    }
}

}  // namespace
}  // namespace zep
