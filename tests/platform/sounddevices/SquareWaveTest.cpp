#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sounddevices/SquareWave.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {
namespace {

using Samples = std::vector<std::int16_t>;

Samples render(SquareWave& wave, std::size_t count) {
    Samples samples(count, 1);
    wave.render(samples);
    return samples;
}

// At a rate of one or two samples per timer clock a period is a few samples long, and a sample
// that an edge cuts in two takes the mean of its halves.
TEST(SquareWaveTest, EachSampleIsTheMeanOfTheWaveOverItsInterval) {
    struct Case {
        const char* what;
        std::uint32_t rate;
        std::uint16_t divisor;
        Samples samples;
    };
    const std::uint32_t clock = kTimerClockHz;
    const Case cases[] = {
        {"silence", clock, 0, {0, 0, 0, 0}},
        {"an even period, edges on samples", clock, 4, {100, 100, -100, -100, 100, 100}},
        {"an odd period, an edge inside a sample", clock, 3, {100, 0, -100, 100, 0, -100}},
        {"a period of one sample", clock, 1, {0, 0, 0}},
        {"twice the rate, twice the samples", 2 * clock, 3, {100, 100, 100, -100, -100, -100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquareWave wave(c.rate, 100);
        wave.setDivisor(c.divisor);
        EXPECT_EQ(render(wave, c.samples.size()), c.samples);
    }
}

TEST(SquareWaveTest, TheWaveRunsOnAcrossRendersAndANewToneStartsHigh) {
    SquareWave wave(kTimerClockHz, 100);
    wave.setDivisor(4);
    EXPECT_EQ(render(wave, 3), (Samples{100, 100, -100}));
    EXPECT_EQ(render(wave, 3), (Samples{-100, 100, 100}));
    wave.setDivisor(4);
    EXPECT_EQ(render(wave, 3), (Samples{100, 100, -100}));
    wave.setDivisor(0);
    EXPECT_EQ(render(wave, 2), (Samples{0, 0}));
}

// A second of G (divisor 760, 1569.97 Hz) at 48 kHz, where no period is a whole number of
// samples: it rises 1569 times after its start and is high half the time.
TEST(SquareWaveTest, ThePitchStaysExactAtARateThatDoesNotDivideThePeriod) {
    constexpr std::int16_t kAmplitude = 8000;
    SquareWave wave(48000, kAmplitude);
    wave.setDivisor(760);
    const Samples second = render(wave, 48000);
    int rises = 0;
    int sign = 1;
    std::int64_t sum = 0;
    for (const std::int16_t sample : second) {
        ASSERT_LE(sample, kAmplitude);
        ASSERT_GE(sample, -kAmplitude);
        sum += sample;
        if (sample == 0) continue;
        const int now = sample > 0 ? 1 : -1;
        if (now > sign) ++rises;
        sign = now;
    }
    EXPECT_EQ(rises, 1569);
    // Less than one period's worth of imbalance: the part of a period the second ends in.
    EXPECT_LT(std::abs(sum), std::int64_t{kAmplitude} * 48000 / 1569);
}

}  // namespace
}  // namespace zep
