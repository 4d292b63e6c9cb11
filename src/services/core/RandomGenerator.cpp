/*
 * Mixes the upper 32 bits of a double into the generator's state and ignores the lower 32.
 */
#include "core/RandomGenerator.hpp"

#include <bit>

namespace zep {

void RandomGenerator::seed(double v) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto high = static_cast<std::uint32_t>((bits >> 48U) & 0xFFFFU);
    const auto next = static_cast<std::uint32_t>((bits >> 32U) & 0xFFFFU);
    // Seeding 1.0 from kStartState gives 0x3FF000.
    state_ = ((high ^ next) << 8U) | (state_ & 0xFFU);
}

}  // namespace zep
