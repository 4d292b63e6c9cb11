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
#include "AlsaLoaded.hpp"
#include "SpeakerOpening.hpp"
#include "WaveAnalysis.hpp"
#include "sounddevices/SoundDevices.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {
namespace {

using waves::frequencyOf;
using waves::millisecondsOf;
using waves::Part;
using waves::readWave;
using waves::splitParts;
using waves::Wave;

using SpeakerCaptureTest = AlsaFileCapture;

// The speaker's end cuts what its stream has not yet written, which is more on a busy machine:
// a last note after the two that are measured is what the cut may shorten.
TEST_F(SpeakerCaptureTest, TwoNotesReachTheDefaultPcmWithTheirPitchAndTiming) {
    {
        const auto speaker = openSystemSpeaker();
        ASSERT_TRUE(waitForDevice(*speaker));
        ASSERT_EQ(speaker->deviceName(), "ALSA");
        speaker->playNote("g");
        speaker->playNote("C");
        speaker->playNote("g");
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
    parts.erase(parts.begin());
    ASSERT_GE(parts.size(), 4U) << "G, gap, C, gap, and what the end leaves of the last G";

    // The stream carries the notes' time in its samples, whatever the machine is busy with: each
    // part is as long as its ticks to the sample.
    constexpr double kSoundingMs = tickMilliseconds(262);
    constexpr double kGapMs = tickMilliseconds(37);
    const double oneSampleMs = 1000.0 / wave.rate;
    const double expectedHz[] = {1193180.0 / 760, 1193180.0 / 1139};
    for (std::size_t note = 0; note < 2; ++note) {
        const Part& sounding = parts[2 * note];
        const Part& gap = parts[2 * note + 1];
        ASSERT_TRUE(sounding.sounding);
        ASSERT_FALSE(gap.sounding);
        const double hz = frequencyOf(wave, sounding);
        EXPECT_NEAR(millisecondsOf(wave, sounding), kSoundingMs, oneSampleMs) << "note " << note;
        EXPECT_NEAR(millisecondsOf(wave, gap), kGapMs, oneSampleMs) << "note " << note;
        EXPECT_NEAR(hz, expectedHz[note], 0.05) << "note " << note;
        std::printf("note %zu: %.3f Hz, sounding %.3f ms, gap %.3f ms\n", note, hz,
                    millisecondsOf(wave, sounding), millisecondsOf(wave, gap));
    }
}

// Two notes right after each other hold the second for the first's sounding part, on the
// speaker's timer alone.
void expectNotesKeepTheirTime(ToneSpeaker& speaker) {
    const auto start = std::chrono::steady_clock::now();
    speaker.playNote("g");
    speaker.playNote("g");
    EXPECT_GE(std::chrono::steady_clock::now() - start, tickLength(262));
    speaker.waitUntilIdle();
}

// The device waits to be asked for: the notes before that keep their time, and nothing of
// them reaches the device, which then plays what comes after it.
TEST_F(SpeakerCaptureTest, ADeviceOpenedWhenAskedPlaysOnlyTheNotesAfterThat) {
    {
        const auto speaker = openSystemSpeaker({.openWhenAsked = true});
        expectNotesKeepTheirTime(*speaker);
        EXPECT_EQ(speaker->deviceName(), "opening");
        EXPECT_FALSE(std::filesystem::exists(wavePath()));
        speaker->openDevice();
        ASSERT_TRUE(waitForDevice(*speaker));
        ASSERT_EQ(speaker->deviceName(), "ALSA");
        speaker->playNote("C");
        speaker->playNote("g");  // for the speaker's end to cut into
        speaker->waitUntilIdle();
    }
    const Wave wave = readWave(wavePath());
    const auto parts = splitParts(wave);
    ASSERT_GE(parts.size(), 3U) << "the lead of silence, C and its gap";
    ASSERT_TRUE(parts[1].sounding);
    EXPECT_NEAR(frequencyOf(wave, parts[1]), 1193180.0 / 1139, 0.05);
    EXPECT_NEAR(millisecondsOf(wave, parts[1]), tickMilliseconds(262), 1000.0 / wave.rate);
    EXPECT_NEAR(millisecondsOf(wave, parts[2]), tickMilliseconds(37), 1000.0 / wave.rate);
}

// Without the ALSA library (not installed, or lacking a function) the speaker falls back to
// the PC speaker or silence, and the notes keep their time; the default PCM is never opened.
TEST_F(SpeakerCaptureTest, WithoutAUsableAlsaLibraryTheNotesKeepTheirTime) {
    for (const char* library : {"libzep-no-such-library.so.2", "libm.so.6"}) {
        SCOPED_TRACE(library);
        const auto speaker = openSystemSpeaker({.alsaLibrary = library});
        ASSERT_TRUE(waitForDevice(*speaker));
        EXPECT_NE(speaker->deviceName(), "ALSA");
        expectNotesKeepTheirTime(*speaker);
    }
    EXPECT_FALSE(std::filesystem::exists(wavePath()));
    expectAlsaNeverLoaded([] {
        const auto speaker = openSystemSpeaker({.alsaLibrary = "libzep-no-such-library.so.2"});
        static_cast<void>(waitForDevice(*speaker));
    });
}

}  // namespace
}  // namespace zep
