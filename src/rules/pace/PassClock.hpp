#pragma once

#include <cstdint>

#include "core/Keyboard.hpp"
#include "core/Timeline.hpp"
#include "pace/CalibrationClock.hpp"
#include "pace/PassPace.hpp"
#include "pace/PlayKeyboard.hpp"

namespace zep {

// The clock of the game's passes on a timeline: the calibration's clock and play's keyboard,
// told by the game where each begins and when the chaser steps.
class PassClock final : public PassPace {
public:
    PassClock(Keyboard& keys, Timeline& timeline) noexcept
        : calibrationClock_(timeline), keyboard_(keys, timeline) {}

    void startCalibration() override { calibrationClock_.restart(); }
    void startPlay() override { keyboard_.startPlay(); }
    void endPlay() noexcept override { keyboard_.endPlay(); }
    void hold() noexcept override { keyboard_.hold(); }
    void resume() noexcept override { keyboard_.resume(); }
    void innerPassesBeforeStep(std::int64_t count) override {
        keyboard_.innerPassesBeforeStep(count);
    }
    void awaitInnerPass(std::int64_t n) override { keyboard_.awaitInnerPass(n); }

    [[nodiscard]] CalibrationClock& calibrationClock() noexcept { return calibrationClock_; }
    [[nodiscard]] PlayKeyboard& keyboard() noexcept { return keyboard_; }

private:
    CalibrationClock calibrationClock_;
    PlayKeyboard keyboard_;
};

}  // namespace zep
