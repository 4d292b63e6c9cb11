/*
 * Plays notes through a real timer and checks what reaches a recording output. Each test builds a
 * speaker over a timed device over the recorder, queues two notes, and compares the recorded
 * events with an exact list. Elapsed times are checked only as lower bounds, since a busy machine
 * can make a tick late.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "fakes/RecordingToneOutput.hpp"
#include "sounddevices/TimedToneDevice.hpp"
#include "tones/ToneEntry.hpp"
#include "tones/ToneSpeaker.hpp"

namespace zep {
namespace {

using fakes::ToneEvent;
using std::chrono::steady_clock;

struct TimedSpeaker {
    TimedSpeaker() {
        auto owned = std::make_unique<fakes::RecordingToneOutput>();
        // Taken before the move, which leaves owned null; the pointer is good only while the
        // speaker keeps the output alive.
        output = owned.get();
        speaker =
            std::make_unique<ToneSpeaker>(std::make_unique<TimedToneDevice>(std::move(owned)));
    }

    fakes::RecordingToneOutput* output;
    std::unique_ptr<ToneSpeaker> speaker;
};

TEST(TimedToneDeviceTest, TimerTicksHoldTheSecondNoteForTheFirstSoundingPart) {
    TimedSpeaker timed;
    const auto start = steady_clock::now();
    timed.speaker->playNote("g");
    timed.speaker->playNote("g");
    const auto secondReturned = steady_clock::now();
    timed.speaker->waitUntilIdle();
    const auto idle = steady_clock::now();

    EXPECT_GE(secondReturned - start, tickLength(262));
    EXPECT_GE(idle - start, tickLength(599));
    EXPECT_EQ(timed.output->events, (std::vector<ToneEvent>{{0, 0, false},
                                                            {0, 760, false},
                                                            {0, 0, false},
                                                            {0, 760, false},
                                                            {0, 0, false},
                                                            {0, 0, false}}))
        << "start, G, gap, G, gap, stop";
}

TEST(TimedToneDeviceTest, ResetFromTheGameThreadDropsTheQueuedNote) {
    TimedSpeaker timed;
    timed.speaker->playNote("g");
    timed.speaker->playNote("g");  // returns on the first note's last sounding tick
    timed.speaker->reset();
    const auto state = timed.speaker->playerState();
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.queued, 0U);
    // The reset's event is the last one and carries true, unlike the false of each start, gap and
    // stop in the test above.
    EXPECT_EQ(timed.output->events.back(), (ToneEvent{0, 0, true}));
    // The second G is due one gap after the call returned; a game thread held up longer than that
    // resets it while it sounds. Either way nothing queued at the reset sounds after it.
    std::vector<std::uint16_t> tones = timed.output->tones();
    EXPECT_TRUE(tones == std::vector<std::uint16_t>{760} ||
                tones == (std::vector<std::uint16_t>{760, 760}))
        << tones.size();

    timed.speaker->playNote("C");
    timed.speaker->waitUntilIdle();
    // The snapshot grows by the new note, so {760} becomes {760, 1139} and {760, 760} becomes
    // {760, 760, 1139}; a G surviving the reset would add another 760.
    tones.push_back(1139);
    EXPECT_EQ(timed.output->tones(), tones) << "the second G was dropped";
}

}  // namespace
}  // namespace zep
