#include "core/Single.hpp"

#include <cmath>

#include "core/ProgramError.hpp"

namespace zep {

double floorOf(double x) noexcept {
    return std::floor(x);
}

std::int16_t roundToInt16(double x) {
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    const double rounded = std::nearbyint(x);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        throw ProgramError(error::Overflow, "converting a number to a whole number");
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace zep
