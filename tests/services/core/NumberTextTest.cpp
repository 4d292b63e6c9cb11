#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

#include "core/NumberText.hpp"

namespace zep {
namespace {

struct SingleCase {
    double value;  // rounded to single precision before formatting
    const char* text;
};
// A case's name is its number, so that the test's name is the same in every build.
void PrintTo(const SingleCase& c, std::ostream* out) {
    *out << std::setprecision(17) << c.value;
}

class NumberTextOfSingle : public testing::TestWithParam<SingleCase> {};

TEST_P(NumberTextOfSingle, WritesSignDigitsAndTrailingSpace) {
    const SingleCase c = GetParam();
    EXPECT_EQ(NumberText(Single(c.value)).text(), c.text) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextOfSingle,
    testing::Values(SingleCase{100, " 100 "}, SingleCase{100000, " 100000 "},
                    SingleCase{500123, " 500123 "}, SingleCase{1234567, " 1234567 "},
                    SingleCase{9999999, " 9999999 "}, SingleCase{10000000, " 1E+07 "},
                    SingleCase{12345678, " 1.234568E+07 "}, SingleCase{16777216, " 1.677722E+07 "},
                    SingleCase{1234567.5, " 1234568 "}, SingleCase{123.456, " 123.456 "},
                    SingleCase{0.5, " .5 "}, SingleCase{0.1, " .1 "},
                    SingleCase{2.0 / 3.0, " .6666667 "}, SingleCase{0.0000001, " .0000001 "},
                    SingleCase{0.00000015, " 1.5E-07 "}, SingleCase{-3, "-3 "},
                    SingleCase{-0.25, "-.25 "}, SingleCase{0, " 0 "}));

// Rounding on the decimal digits: ties away from zero, carries, the switch between the forms.
INSTANTIATE_TEST_SUITE_P(
    Edges, NumberTextOfSingle,
    testing::Values(SingleCase{1234568.5, " 1234569 "},      // a tie goes away from zero
                    SingleCase{-1234568.5, "-1234569 "},     // on either side
                    SingleCase{9999999.5, " 1E+07 "},        // stored as 10000000
                    SingleCase{99999995, " 9.999999E+07 "},  // stored as 99999992
                    SingleCase{99999999, " 1E+08 "},         // stored as 100000000
                    SingleCase{99999997952, " 1E+11 "},      // carry out of the first digit
                    SingleCase{99999.9921875, " 99999.99 "},
                    SingleCase{1999999.5, " 2000000 "},  // a carry through six nines
                    SingleCase{-0.0, " 0 "}, SingleCase{1, " 1 "}, SingleCase{1.5, " 1.5 "},
                    SingleCase{0.05, " .05 "}, SingleCase{0.00000001, " 1E-08 "},
                    SingleCase{0.000000123, " 1.23E-07 "}, SingleCase{1234567.25, " 1234567 "},
                    SingleCase{123456.7, " 123456.7 "},
                    SingleCase{3.4028234663852886e38, " 3.402823E+38 "},
                    SingleCase{1e30, " 1E+30 "},  // stored as 1000000015047466219876688855040
                    SingleCase{1152921504606846976, " 1.152922E+18 "},  // 2^60
                    SingleCase{1.401298464324817e-45, " 1.401298E-45 "},
                    SingleCase{-12345678, "-1.234568E+07 "}));

TEST(NumberTextOfSingle, NonFiniteValuesGiveAWordInsteadOfDigits) {
    EXPECT_EQ(NumberText(Single(std::numeric_limits<double>::infinity())).text(), " INF ");
    EXPECT_EQ(NumberText(Single(-std::numeric_limits<double>::infinity())).text(), "-INF ");
    EXPECT_EQ(NumberText(Single(std::numeric_limits<double>::quiet_NaN())).text(), " NAN ");
}

struct IntegerCase {
    std::int32_t value;
    const char* text;
};
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.value;
}

class NumberTextOfInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(NumberTextOfInteger, WritesEveryDigit) {
    const IntegerCase c = GetParam();
    EXPECT_EQ(NumberText(c.value).text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextOfInteger,
    testing::Values(IntegerCase{100000, " 100000 "}, IntegerCase{-3, "-3 "}, IntegerCase{0, " 0 "},
                    IntegerCase{12345678, " 12345678 "},
                    IntegerCase{std::numeric_limits<std::int32_t>::max(), " 2147483647 "},
                    IntegerCase{std::numeric_limits<std::int32_t>::min(), "-2147483648 "}));

TEST(NumberText, ConvertsToTheSameCharactersAsItsText) {
    const NumberText number(Single(250.0));
    const std::string_view view = number;
    EXPECT_EQ(view, " 250 ");
}

}  // namespace
}  // namespace zep
