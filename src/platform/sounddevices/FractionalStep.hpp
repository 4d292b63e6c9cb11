#pragma once

#include <cstdint>

namespace zep {

// Whole units per step of a rate numerator / denominator units per step: the remainder carries
// to the next step, so no drift accumulates however long the steps go on.
class FractionalStep {
public:
    constexpr FractionalStep(std::uint64_t numerator, std::uint64_t denominator) noexcept
        : numerator_(numerator), denominator_(denominator) {}

    constexpr std::uint64_t next() noexcept {
        remainder_ += numerator_;
        const std::uint64_t whole = remainder_ / denominator_;
        remainder_ %= denominator_;
        return whole;
    }

private:
    std::uint64_t numerator_;
    std::uint64_t denominator_;
    std::uint64_t remainder_ = 0;
};

}  // namespace zep
