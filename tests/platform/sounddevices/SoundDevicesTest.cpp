#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>

#include "AlsaFileCapture.hpp"
#include "AlsaLoaded.hpp"
#include "PrivateSoundFolders.hpp"
#include "SpeakerOpening.hpp"
#include "sounddevices/SoundDevices.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {
namespace {

using SilentSpeakerTest = AlsaFileCapture;
using SystemSpeakerTest = PrivateSoundFolders;
using std::chrono::steady_clock;

// The default PCM would create its file if opened (the capture test shows it does), so its
// absence shows that no sound device was touched, while the notes still take their time; nor is
// the sound library ever mapped.
TEST_F(SilentSpeakerTest, OpensNoDeviceAndKeepsTheNotesTiming) {
    {
        const auto speaker = openSilentSpeaker();
        EXPECT_EQ(speaker->deviceName(), "silent");
        const auto start = steady_clock::now();
        speaker->playNote("g");
        speaker->playNote("g");
        const auto secondReturned = steady_clock::now();
        speaker->waitUntilIdle();
        // Ticks never come before their deadlines: 262 ticks of 2048 / 1193180 s at least.
        EXPECT_GE(secondReturned - start, tickLength(262));
        EXPECT_FALSE(speaker->playerState().playing);
    }
    EXPECT_FALSE(std::filesystem::exists(wavePath()));
    expectAlsaNeverLoaded([] {
        const auto speaker = openSilentSpeaker();
        speaker->playNote("g");
        speaker->waitUntilIdle();
    });
}

std::size_t threadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A program's start does without the speaker's timer: its thread comes with the first note.
TEST(SpeakerTimerTest, StartsWithTheFirstNote) {
    const std::size_t before = threadsOfThisProcess();
    const auto speaker = openSilentSpeaker();
    speaker->reset();
    EXPECT_EQ(threadsOfThisProcess(), before);
    speaker->playNote("g");
    EXPECT_GT(threadsOfThisProcess(), before);
    speaker->waitUntilIdle();
}

// A PCM that cannot be opened leaves the PC speaker or silence, and the notes their time.
TEST_F(SystemSpeakerTest, APcmThatCannotBeOpenedFallsBackWithoutSound) {
    const auto speaker = openSystemSpeaker({.pcmName = "zep-no-such-pcm"});
    ASSERT_TRUE(waitForDevice(*speaker));
    EXPECT_NE(speaker->deviceName(), "ALSA");
    const auto start = std::chrono::steady_clock::now();
    speaker->playNote("g");
    speaker->playNote("g");
    EXPECT_GE(std::chrono::steady_clock::now() - start, tickLength(262));
}

}  // namespace
}  // namespace zep
