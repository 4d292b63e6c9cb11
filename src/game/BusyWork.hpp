#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Clock.hpp"

namespace zep {

// Work that does nothing but take time: the ballast that gives a loop pass a fixed cost, so that
// the pace does not follow what a system call happens to cost on this machine.
class BusyWork {
public:
    BusyWork() = default;
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;
    virtual ~BusyWork() = default;

    virtual void spend(std::uint32_t units) noexcept = 0;
};

// A dependent chain of multiplications, one per unit, that the compiler can neither drop nor
// shorten.
class SpinningWork final : public BusyWork {
public:
    void spend(std::uint32_t units) noexcept override {
        std::uint64_t x = units;
        for (std::uint32_t i = 0; i < units; ++i) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            asm volatile("" : "+r"(x));
        }
    }
};

// Nanoseconds per call of `work`, the smallest of a few rounds so that an interruption by the
// scheduler does not count.
template <class Work>
double nanosecondsPerCall(Stopwatch& stopwatch, int calls, Work&& work) {
    constexpr int kRounds = 5;
    double best = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        const double start = stopwatch.nanoseconds();
        for (int i = 0; i < calls; ++i)
            work();
        best = std::min(best, (stopwatch.nanoseconds() - start) / calls);
    }
    return best;
}

// Nanoseconds that one unit of `work` costs.
inline double nanosecondsPerUnit(Stopwatch& stopwatch, BusyWork& work) {
    constexpr std::uint32_t kProbeUnits = 1000;
    return nanosecondsPerCall(stopwatch, 400, [&] { work.spend(kProbeUnits); }) / kProbeUnits;
}

// The units of `work` that bring a pass that costs `bare` nanoseconds up to `target`.
inline std::uint32_t ballastFor(double target, double bare, double unit) {
    const double missing = target - bare;
    if (!(missing > 0.0) || !(unit > 0.0)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(missing / unit, 4e9)));
}

}  // namespace zep
