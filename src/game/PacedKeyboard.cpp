#include "game/PacedKeyboard.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/RandomGenerator.hpp"

namespace zep {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Nanoseconds per call of `work`, the smallest of a few rounds so that an interruption by the
// scheduler does not count.
template <class Work>
double nanosecondsPerCall(int calls, Work&& work) {
    constexpr int kRounds = 5;
    double best = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = SteadyClock::now();
        for (int i = 0; i < calls; ++i)
            work();
        const std::chrono::duration<double, std::nano> spent = SteadyClock::now() - start;
        best = std::min(best, spent.count() / calls);
    }
    return best;
}

}  // namespace

void PacedKeyboard::busyWork(std::uint32_t units) noexcept {
    // A dependent chain of multiplications that the compiler can neither drop nor shorten.
    std::uint64_t x = units;
    for (std::uint32_t i = 0; i < units; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        asm volatile("" : "+r"(x));
    }
}

void PacedKeyboard::tune(Clock& clock) {
    constexpr int kCalls = 4000;
    volatile float sink = 0.0F;
    const double reading =
        nanosecondsPerCall(kCalls, [&] { sink = clock.secondsSinceMidnight().value(); });
    RandomGenerator scratch;
    bool inputOpen = true;
    const double bareInnerPass = nanosecondsPerCall(kCalls, [&] {
        if (inputOpen) {
            try {
                Text key = keys_.pollKey();
                if (!key.empty()) keptKeys_.push_back(std::move(key));
            } catch (const InputEnded&) {
                // Redirected input already used up: the keys kept so far are all there is.
                inputOpen = false;
            }
        }
        for (int draw = 0; draw < 10; ++draw)
            sink = scratch.nextUniform().value();
    });
    constexpr std::uint32_t kProbeUnits = 1000;
    const double unit =
        nanosecondsPerCall(kCalls / 10, [] { busyWork(kProbeUnits); }) / kProbeUnits;
    const double missing = kTargetRatio * reading - bareInnerPass;
    ballast_ =
        missing > 0.0 && unit > 0.0 ? static_cast<std::uint32_t>(std::lround(missing / unit)) : 0U;
}

Text PacedKeyboard::takeKey(Text key) {
    if (keptKeys_.empty()) return key;
    if (!key.empty()) keptKeys_.push_back(std::move(key));
    Text first = std::move(keptKeys_.front());
    keptKeys_.pop_front();
    return first;
}

Text PacedKeyboard::pollKey() {
    busyWork(ballast_);
    if (keptKeys_.empty()) return keys_.pollKey();
    return takeKey(Text{});
}

Text PacedKeyboard::waitKey() {
    if (!keptKeys_.empty()) return takeKey(Text{});
    return keys_.waitKey();
}

void PacedKeyboard::discardWaitingKeys() {
    keptKeys_.clear();
    keys_.discardWaitingKeys();
}

}  // namespace zep
