#pragma once

#include "core/Keyboard.hpp"
#include "core/Timeline.hpp"
#include "game/CalibrationClock.hpp"
#include "game/PassKeyboard.hpp"
#include "game/PassPace.hpp"

namespace zep {

// The clock of the game's passes on a timeline: the calibration's clock and play's keyboard,
// told by the game where each begins and when the chaser steps.
class PassClock final : public PassPace {
public:
    PassClock(Keyboard& keys, Timeline& timeline) noexcept
        : calibrationClock_(timeline), keyboard_(keys, timeline) {}

    void startCalibration() override { calibrationClock_.restart(); }
    void startPlay() override { keyboard_.startPlay(); }
    void innerPassesBeforeStep(std::int64_t count) override {
        keyboard_.innerPassesBeforeStep(count);
    }

    [[nodiscard]] CalibrationClock& calibrationClock() noexcept { return calibrationClock_; }
    [[nodiscard]] PassKeyboard& keyboard() noexcept { return keyboard_; }

private:
    CalibrationClock calibrationClock_;
    PassKeyboard keyboard_;
};

}  // namespace zep
