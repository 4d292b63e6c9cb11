#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sounddevices/FractionalStep.hpp"
#include "sounddevices/SquareWave.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {

// The samples of one player tick after another: each tick adds its exact share of frames in its
// tone, so the stream itself carries the timeline, gaps included as zero samples.
class TickSamples {
public:
    static constexpr std::int16_t kAmplitude = 8000;

    explicit TickSamples(unsigned rate) noexcept
        : wave_(rate, kAmplitude),
          framesPerTick_(std::uint64_t{kTimerClocksPerTick} * rate, kTimerClockHz),
          maxFrames_(std::uint64_t{kTimerClocksPerTick} * rate / kTimerClockHz + 1) {}

    [[nodiscard]] std::size_t maxFramesPerTick() const noexcept { return maxFrames_; }

    // Renders one tick into the front of `out`, which holds at least maxFramesPerTick(); returns
    // the frames written.
    std::size_t render(std::uint16_t divisor, std::span<std::int16_t> out) noexcept {
        if (divisor != rendering_) {
            wave_.setDivisor(divisor);
            rendering_ = divisor;
        }
        const auto frames = static_cast<std::size_t>(framesPerTick_.next());
        wave_.render(out.first(frames));
        return frames;
    }

    // After a cut the next tone starts afresh.
    void restart() noexcept {
        wave_.setDivisor(0);
        rendering_ = 0;
    }

private:
    SquareWave wave_;
    FractionalStep framesPerTick_;
    std::size_t maxFrames_;
    std::uint16_t rendering_ = 0;
};

}  // namespace zep
