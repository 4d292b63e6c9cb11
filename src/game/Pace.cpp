#include "game/Pace.hpp"

#include <algorithm>

#include "game/GameState.hpp"
#include "game/MainLoop.hpp"

namespace zep {

void tunePace(Stopwatch& stopwatch, PacedClock& calibrationClock, PacedKeyboard& keyboard,
              const GameServices& services) {
    // Where a bare clock reading already costs more than the target, the pass costs that much
    // and the inner pass is tuned against it, so that the ratio holds all the same.
    const double bareReading = calibrationClock.tune(stopwatch, Pace::kCalibrationPassNanoseconds);
    const double calibrationPass = std::max(Pace::kCalibrationPassNanoseconds, bareReading);
    RandomGenerator scratch;
    GameState state{};
    GameServices probe{services.screen, keyboard,         services.speaker, services.clock,
                       scratch,         services.records, services.trap};
    keyboard.tune(
        stopwatch, [&] { innerPass(probe, state); }, Pace::kInnerPassRatio * calibrationPass);
}

}  // namespace zep
