/*
 * Drives a TonePlayer by hand, one tick() at a time, against an output that records what it is
 * told to sound. Entries go in with append(), start() sets the player going, and tick() works
 * through them until it finds the queue empty and returns false. One test checks order and
 * capacity, the other the counters after each tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/RecordingToneOutput.hpp"
#include "tones/TonePlayer.hpp"

namespace zep {
namespace {

ToneEntry note(std::uint16_t divisor, std::uint16_t ticks = 1) {
    return {ToneEntry::Kind::Note, ticks, divisor};
}

TEST(TonePlayerTest, QueueHolds38EntriesAndStaysFirstInFirstOutAcrossWrapAround) {
    fakes::RecordingToneOutput output;
    TonePlayer player(output);
    std::uint16_t nextIn = 1;
    for (; nextIn <= TonePlayer::kQueueCapacity; ++nextIn)
        ASSERT_TRUE(player.append(note(nextIn)));
    EXPECT_FALSE(player.append(note(99))) << "a full queue refuses";
    EXPECT_EQ(player.waitingNotes(), 38) << "the refused entry is not counted";

    // Keep the queue full while 100 entries pass through it.
    player.start();
    // Notes of one tick make each tick take one entry off the full queue, so one append fits and
    // the next is refused. nextIn goes from 39 to 139, so 138 notes pass in all.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(player.tick());
        ASSERT_TRUE(player.append(note(nextIn++)));
        ASSERT_FALSE(player.append(note(99)));
    }
    while (player.tick()) {
    }
    std::vector<std::uint16_t> expected;
    for (std::uint16_t d = 1; d < nextIn; ++d)
        expected.push_back(d);
    EXPECT_EQ(output.tones(), expected);
    EXPECT_EQ(player.waitingNotes(), 0);
    EXPECT_FALSE(player.playing());
}

TEST(TonePlayerTest, CountersFollowTheTickRule) {
    fakes::RecordingToneOutput output;
    TonePlayer player(output);
    player.append(note(760, 3));
    player.append({ToneEntry::Kind::Gap, 2, 0});
    EXPECT_TRUE(player.start());
    EXPECT_FALSE(player.start()) << "already playing";

    struct After {
        int waitingNotes;
        int ticksLeft;
        bool playing;
    };
    // The tick that takes up an entry shows its full length, so the note of 3 reads 3, 2, 1. The
    // gap still queued meanwhile is not counted in waitingNotes.
    const After ticks[] = {
        {0, 3, true},  {0, 2, true}, {0, 1, true},  // the note takes three ticks
        {0, 2, true},  {0, 1, true},                // then the gap two
        {0, 0, false},                              // and the empty queue stops the player
    };
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        EXPECT_EQ(player.tick(), ticks[i].playing) << "tick " << i + 1;
        EXPECT_EQ(player.waitingNotes(), ticks[i].waitingNotes) << "tick " << i + 1;
        EXPECT_EQ(player.ticksLeft(), ticks[i].ticksLeft) << "tick " << i + 1;
    }
    EXPECT_FALSE(player.tick()) << "an idle player does not tick";
    EXPECT_EQ(output.events, (std::vector<fakes::ToneEvent>{
                                 {0, 0, false}, {0, 760, false}, {0, 0, false}, {0, 0, false}}));
}

}  // namespace
}  // namespace zep
