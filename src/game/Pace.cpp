#include "game/Pace.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/GameState.hpp"
#include "game/MainLoop.hpp"

namespace zep {

namespace {

static_assert(Pace::kDearestReading < Pace::kCalibrationPassNanoseconds);

// A cost that stays outside its bounds is measured this many times in all.
constexpr int kTries = 3;
// A round takes some tens of microseconds, well within a scheduler's time slice.
constexpr int kReadingsPerRound = 50;
constexpr int kPassesPerRound = 20;
constexpr int kSpendsPerRound = 20;
constexpr std::uint32_t kUnitsPerSpend = 1000;

template <class Work>
double cheapestPerCall(CpuClock& cpu, int calls, Work& work) {
    double cheapest = std::numeric_limits<double>::infinity();
    double start = cpu.nanoseconds();
    for (int round = 0; round < Pace::kTuningRounds; ++round) {
        for (int i = 0; i < calls; ++i)
            work();
        const double end = cpu.nanoseconds();
        cheapest = std::min(cheapest, (end - start) / calls);
        start = end;
    }
    return cheapest;
}

// Sets `cost` to the cheapest cost of `work` divided by `per`, measured again while it lies
// outside least..most; false if it stays outside.
template <class Work>
bool measure(CpuClock& cpu, int calls, double per, double least, double most, double& cost,
             Work&& work) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        cost = cheapestPerCall(cpu, calls, work) / per;
        if (cost >= least && cost <= most) return true;
    }
    return false;
}

// The units of busy work, each costing `unit`, that bring a pass that costs `bare` up to `target`.
std::uint32_t ballastFor(double target, double bare, double unit) {
    const double missing = target - bare;
    if (!(missing > 0.0)) return 0;
    return static_cast<std::uint32_t>(std::lround(missing / unit));
}

// Measures the three costs into `tuning`; false, with the figure named, where one stays outside
// its bounds.
bool measureCosts(CpuClock& cpu, BusyWork& work, PacedClock& calibrationClock,
                  PacedKeyboard& keyboard, const GameServices& services, PaceTuning& tuning) {
    if (!measure(cpu, kSpendsPerRound, kUnitsPerSpend, Pace::kCheapestUnit, Pace::kDearestUnit,
                 tuning.unit, [&] { work.spend(kUnitsPerSpend); })) {
        tuning.stalled = "a unit of busy work";
        return false;
    }
    calibrationClock.setBallast(0);
    volatile float sink = 0.0F;
    if (!measure(cpu, kReadingsPerRound, 1.0, 0.0, Pace::kDearestReading, tuning.reading,
                 [&] { sink = calibrationClock.secondsSinceMidnight().value(); })) {
        tuning.stalled = "a bare clock reading";
        return false;
    }
    RandomGenerator scratch;
    GameState state{};
    GameServices probe{services.screen, keyboard,         services.speaker, services.clock,
                       scratch,         services.records, services.trap};
    bool within = false;
    keyboard.measureBare([&] {
        within = measure(cpu, kPassesPerRound, 1.0, 0.0, Pace::kDearestInnerPass, tuning.innerPass,
                         [&] { innerPass(probe, state); });
    });
    if (!within) tuning.stalled = "a bare inner pass";
    return within;
}

}  // namespace

PaceTuning tunePace(CpuClock& cpu, BusyWork& work, PacedClock& calibrationClock,
                    PacedKeyboard& keyboard, const GameServices& services) {
    PaceTuning tuning;
    if (measureCosts(cpu, work, calibrationClock, keyboard, services, tuning)) {
        const double innerPassTarget = Pace::kInnerPassRatio * Pace::kCalibrationPassNanoseconds;
        calibrationClock.setBallast(
            ballastFor(Pace::kCalibrationPassNanoseconds, tuning.reading, tuning.unit));
        keyboard.setBallast(ballastFor(innerPassTarget, tuning.innerPass, tuning.unit));
    } else {
        calibrationClock.setBallast(Pace::kFixedReadingUnits);
        keyboard.setBallast(Pace::kFixedPollUnits);
    }
    return tuning;
}

}  // namespace zep
