#pragma once

#include <cstdint>

#include "core/Single.hpp"

namespace zep {

// The game's one uniform generator: a 24-bit linear congruential generator. Its state lives for
// the whole program; new games reseed bits 8 to 23 and keep bits 0 to 7.
class RandomGenerator {
public:
    static constexpr std::uint32_t kStartState = 0x050000;

    // Replaces bits 8 to 23 of the state by the XOR of the top two 16-bit words of v's encoding.
    void seed(double v) noexcept;

    // Advances the state one step and returns state / 2^24, exact in single precision.
    Single nextUniform() noexcept {
        state_ = (state_ * kMultiplier + kIncrement) & kMask;
        return Single(static_cast<double>(state_) / kModulus);
    }

    [[nodiscard]] std::uint32_t state() const noexcept { return state_; }

private:
    static constexpr std::uint32_t kMultiplier = 0xFD43FD;
    static constexpr std::uint32_t kIncrement = 0xC39EC3;
    static constexpr std::uint32_t kMask = 0xFFFFFF;
    static constexpr double kModulus = 16777216.0;

    std::uint32_t state_ = kStartState;
};

}  // namespace zep
