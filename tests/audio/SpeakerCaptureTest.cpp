/*
 * Checks the system speaker from note calls down to recorded samples. The first test plays two
 * notes into a default PCM redirected to a WAV file, splits the recording into sounding and silent
 * parts, and compares their lengths and pitches with values derived from tick counts and divisors.
 * The second asks for a PCM that cannot be opened and checks that notes still take up time.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlsaFileCapture.hpp"
#include "SpeakerOpening.hpp"
#include "WaveAnalysis.hpp"
#include "audio/SoundDevices.hpp"
#include "sound/ToneEntry.hpp"

namespace zep {
namespace {

using waves::frequencyOf;
using waves::millisecondsOf;
using waves::Part;
using waves::readWave;
using waves::splitParts;
using waves::Wave;

using SpeakerCaptureTest = AlsaFileCapture;

TEST_F(SpeakerCaptureTest, TwoNotesReachTheDefaultPcmWithTheirPitchAndTiming) {
    {
        // The inner scope ends the speaker's life before the recording is read, since the file is
        // complete only once the PCM is closed.
        const auto speaker = openSystemSpeaker();
        ASSERT_TRUE(waitForDevice(*speaker));
        ASSERT_EQ(speaker->deviceName(), "ALSA");
        speaker->playNote("g");
        speaker->playNote("C");
        speaker->waitUntilIdle();
    }
    const Wave wave = readWave(wavePath());
    ASSERT_GT(wave.rate, 0U);
    auto parts = splitParts(wave);
    // The stream starts with a lead of silence, about 21 ms.
    ASSERT_FALSE(parts.empty());
    ASSERT_FALSE(parts.front().sounding);
    EXPECT_LT(millisecondsOf(wave, parts.front()), 30.0);
    std::printf("lead of silence: %.3f ms\n", millisecondsOf(wave, parts.front()));
    // With the lead gone, even indices are sounding parts and odd ones gaps: note 1 is parts[2]
    // and parts[3].
    parts.erase(parts.begin());
    ASSERT_EQ(parts.size(), 4U) << "G, gap, C, gap, and the stream ends";

    constexpr double kSoundingMs = std::chrono::duration<double, std::milli>(Ticks(262)).count();
    constexpr double kGapMs = std::chrono::duration<double, std::milli>(Ticks(37)).count();
    // About 1569.97 Hz for "g" and 1047.57 Hz for "C".
    const double expectedHz[] = {1193180.0 / 760, 1193180.0 / 1139};
    for (std::size_t note = 0; note < 2; ++note) {
        const Part& sounding = parts[2 * note];
        const Part& gap = parts[2 * note + 1];
        ASSERT_TRUE(sounding.sounding);
        ASSERT_FALSE(gap.sounding);
        const double hz = frequencyOf(wave, sounding);
        EXPECT_NEAR(millisecondsOf(wave, sounding), kSoundingMs, 2.0) << "note " << note;
        EXPECT_NEAR(millisecondsOf(wave, gap), kGapMs, 2.0) << "note " << note;
        EXPECT_NEAR(hz, expectedHz[note], 0.05) << "note " << note;
        std::printf("note %zu: %.3f Hz, sounding %.3f ms, gap %.3f ms\n", note, hz,
                    millisecondsOf(wave, sounding), millisecondsOf(wave, gap));
    }
    EXPECT_EQ(parts.back().end, wave.samples.size());
}

// A PCM that cannot be opened leaves the PC speaker or silence, and the notes their time.
TEST(SystemSpeakerTest, APcmThatCannotBeOpenedFallsBackWithoutSound) {
    const auto speaker = openSystemSpeaker("zep-no-such-pcm");
    ASSERT_TRUE(waitForDevice(*speaker));
    EXPECT_NE(speaker->deviceName(), "ALSA");
    // Started after the device wait, so opening time does not count towards the bound.
    const auto start = std::chrono::steady_clock::now();
    speaker->playNote("g");
    speaker->playNote("g");
    EXPECT_GE(std::chrono::steady_clock::now() - start, tickLength(262));
}

}  // namespace
}  // namespace zep
