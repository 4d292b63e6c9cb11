/*
 * Renders a square wave by integrating it exactly: each sample comes from the difference of two
 * running totals of high time, in whole units, so no rounding error builds up in the phase.
 */
#include "sounddevices/SquareWave.hpp"

#include <algorithm>

#include "tones/ToneEntry.hpp"

namespace zep {

SquareWave::SquareWave(std::uint32_t sampleRate, std::int16_t amplitude) noexcept
    : unitsPerSample_(2ULL * kTimerClockHz),
      unitsPerClock_(2ULL * sampleRate),
      amplitude_(amplitude) {}

void SquareWave::setDivisor(std::uint16_t divisor) noexcept {
    period_ = divisor * unitsPerClock_;
    phase_ = 0;
}

void SquareWave::render(std::span<std::int16_t> samples) noexcept {
    // Silence has no period, and the divisions below need one.
    if (period_ == 0) {
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        return;
    }
    const auto step = static_cast<std::int64_t>(unitsPerSample_);
    for (auto& sample : samples) {
        const std::uint64_t end = phase_ + unitsPerSample_;
        const auto high = static_cast<std::int64_t>(highTimeBefore(end) - highTimeBefore(phase_));
        // Maps the high share to a level: all high gives +amplitude, a quarter high gives half of
        // -amplitude.
        sample = static_cast<std::int16_t>(amplitude_ * (2 * high - step) / step);
        phase_ = end % period_;
    }
}

// Whole periods add half each, the rest at most half: with period 10, position 23 gives 2 * 5 + 3
// = 13.
std::uint64_t SquareWave::highTimeBefore(std::uint64_t position) const noexcept {
    const std::uint64_t half = period_ / 2;
    return position / period_ * half + std::min(position % period_, half);
}

}  // namespace zep
