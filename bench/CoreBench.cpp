#include <benchmark/benchmark.h>

#include "core/NumberText.hpp"
#include "core/RandomGenerator.hpp"
#include "system/SystemClock.hpp"

namespace {

// One pass of the calibration loop reads the clock once.
void clockReading(benchmark::State& state) {
    zep::SystemClock clock;
    while (state.KeepRunning())
        benchmark::DoNotOptimize(clock.secondsSinceMidnight());
}
BENCHMARK(clockReading);

// One inner-loop pass of the game draws ten numbers and throws them away.
void tenDraws(benchmark::State& state) {
    zep::RandomGenerator generator;
    while (state.KeepRunning()) {
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(generator.nextUniform());
    }
}
BENCHMARK(tenDraws);

void scoreText(benchmark::State& state) {
    const zep::Single score(1234567.0);
    while (state.KeepRunning()) {
        zep::NumberText text(score);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(scoreText);

}  // namespace
