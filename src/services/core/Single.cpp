#include "core/Single.hpp"

#include <cmath>

#include "core/ProgramError.hpp"

namespace zep {

double floorOf(double x) noexcept {
    return std::floor(x);
}

std::int16_t roundToInt16(double x) {
    // Below 2^52 the sum with 2^52 keeps no bits below the units, so adding and taking it away
    // rounds to a whole number in the current rounding mode, which the program never changes
    // from round-to-nearest-even. Larger magnitudes, infinities and NaN fail the range check.
    constexpr double kUnitsOnly = 4503599627370496.0;
    const double magnitude = x < 0.0 ? -x : x;
    const double roundedMagnitude = (magnitude + kUnitsOnly) - kUnitsOnly;
    const double rounded = x < 0.0 ? -roundedMagnitude : roundedMagnitude;
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        throw ProgramError(error::Overflow, "converting a number to a whole number");
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace zep
