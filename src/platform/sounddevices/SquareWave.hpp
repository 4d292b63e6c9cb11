#pragma once

#include <cstdint>
#include <span>

namespace zep {

// Samples of a square wave of kTimerClockHz / divisor Hz. Each sample is the mean of the ideal
// wave over its interval, so an edge between two sampling instants shows where it falls in time
// and the pitch stays exact at any sample rate.
class SquareWave {
public:
    SquareWave(std::uint32_t sampleRate, std::int16_t amplitude) noexcept;

    // 0 for silence. A new tone starts with the high half of its period.
    void setDivisor(std::uint16_t divisor) noexcept;
    void render(std::span<std::int16_t> samples) noexcept;

private:
    [[nodiscard]] std::uint64_t highTimeBefore(std::uint64_t position) const noexcept;

    // Time runs in units of 1 / (2 * sampleRate) timer clocks, which makes both one sample and
    // half a period whole numbers.
    std::uint64_t unitsPerSample_;
    std::uint64_t unitsPerClock_;
    std::int64_t amplitude_;
    std::uint64_t period_ = 0;
    std::uint64_t phase_ = 0;
};

}  // namespace zep
