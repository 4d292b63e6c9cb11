#pragma once

#include <cstdint>

#include "core/Timeline.hpp"
#include "pace/PassLengths.hpp"

namespace zep {

// When each pass of a calibration or of play is due: pass n (from 1) at the start plus n - 1
// passes' lengths. A stall moves the whole schedule on, so that the passes still to come keep
// their distances from each other and from what the player last saw.
class PassSchedule {
public:
    constexpr PassSchedule() noexcept = default;
    constexpr PassSchedule(Instant start, Instant passLength) noexcept
        : start_(start), passLength_(passLength) {}

    [[nodiscard]] constexpr Instant due(std::int64_t n) const noexcept {
        return start_ + (n - 1) * passLength_;
    }
    [[nodiscard]] constexpr Instant start() const noexcept { return start_; }

    // The game could not run for `lost` (a hold, or a stall): every pass moves on by it.
    constexpr void moveBy(Instant lost) noexcept { start_ += lost; }

    // A wait for `deadline` that ended at `woke`: past the stall limit the game was kept from
    // running and the schedule moves by the time lost; a shorter delay is caught up.
    constexpr void followWait(Instant deadline, Instant woke) noexcept {
        const Instant late = woke - deadline;
        if (late > Instant(PassLengths::kStallLimit)) moveBy(late);
    }

private:
    Instant start_{};
    Instant passLength_{};
};

}  // namespace zep
