#pragma once

#include <cstdint>

namespace zep {

// A numeric variable of the game: stored in single precision, read as a double so that every
// expression built from it is evaluated in double precision. Assigning a double rounds it to
// single precision (to nearest, ties to even) — the one place where the game's numbers lose
// precision. Comparisons go through the double value and are exact.
class Single {
public:
    constexpr Single() noexcept = default;
    // Implicit on purpose: `score = score + 1` reads as the game's own arithmetic.
    constexpr Single(double value) noexcept  // NOLINT(google-explicit-constructor)
        : value_(static_cast<float>(value)) {}

    constexpr operator double() const noexcept {  // NOLINT(google-explicit-constructor)
        return value_;
    }
    [[nodiscard]] constexpr float value() const noexcept { return value_; }

private:
    float value_ = 0.0F;
};

// The largest whole number not above x, as a number; no conversion to an integer type.
double floorOf(double x) noexcept;

// Rounds to the nearest whole number, ties to even; raises error 6 ("Overflow") outside
// -32768..32767.
std::int16_t roundToInt16(double x);

}  // namespace zep
