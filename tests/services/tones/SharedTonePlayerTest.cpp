/*
 * Checks how a tone player hands out its queue tick by tick or in longer runs, and how a reset
 * cuts in from another thread. Entries are appended, the player is started, and its ticks must
 * then be released before an entry is taken. A tick source asks for the next run, sleeps through
 * it and reports it back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "fakes/RecordingToneOutput.hpp"
#include "tones/SharedTonePlayer.hpp"
#include "tones/TonePlayer.hpp"

namespace zep {
namespace {

// The arguments come divisor first, while the entry stores its ticks before the divisor.
ToneEntry note(std::uint16_t divisor, std::uint16_t ticks = 1) {
    return {ToneEntry::Kind::Note, ticks, divisor};
}

TEST(TonePlayerTest, StartedPlayerTakesNoEntryBeforeItsTicksAreReleased) {
    fakes::RecordingToneOutput output;
    SharedTonePlayer player(output);
    player.append(note(760, 262));
    EXPECT_TRUE(player.startIfIdle());
    EXPECT_FALSE(player.tick()) << "held";
    EXPECT_EQ(player.state().waitingNotes, 1);
    EXPECT_TRUE(player.satisfied(ToneWait::Foreground));

    player.releaseTicks();
    EXPECT_TRUE(player.tick());
    EXPECT_EQ(player.state().waitingNotes, 0);
    // The tick that takes an entry uses up none of its length, so all 262 are still left.
    EXPECT_EQ(player.state().ticksLeft, 262);
    EXPECT_FALSE(player.satisfied(ToneWait::Foreground));
}

// A release before the start has no lasting effect, and appending alone does not start the player,
// so the entry stays queued.
TEST(TonePlayerTest, ReleaseOfAnIdlePlayerLetsNoTickThrough) {
    fakes::RecordingToneOutput output;
    SharedTonePlayer player(output);
    player.releaseTicks();
    player.append(note(760));
    EXPECT_FALSE(player.tick());
    EXPECT_EQ(player.state().queued, 1U);
}

ToneEntry gap(std::uint16_t ticks) {
    return {ToneEntry::Kind::Gap, ticks, 0};
}

// The runs a tick source sleeps through, each given at once, until the player stops.
std::vector<int> runsUntilIdle(SharedTonePlayer& player, int limit) {
    std::vector<int> runs;
    // A run of zero ticks means there is nothing to sleep for, as when the player is held. Each
    // run is noted before it is reported, so the one that stops the player is included.
    for (auto run = player.nextRun(limit); run.ticks > 0; run = player.nextRun(limit)) {
        runs.push_back(run.ticks);
        if (!player.tick(run)) break;
    }
    return runs;
}

TEST(TonePlayerTest, RunsEndWhereAnEntryNearsItsEndAndWhereItEnds) {
    struct Case {
        const char* what;
        int limit;
        std::vector<int> runs;
    };
    // One tick takes the note, 261 bring it to its last tick and 1 ends it; the gap of 37 follows
    // as 36 and 1. A limit of 100 splits the 261 into 100, 100 and 61.
    const Case cases[] = {
        {"a note and its gap: the first tick, then before and at each end",
         1000,
         {1, 261, 1, 36, 1}},
        {"an output that wants its ticks every 100", 100, {1, 100, 100, 61, 1, 36, 1}},
        {"one by one", 1, std::vector<int>(1 + 262 + 37, 1)},
    };
    for (const Case& c : cases) {
        fakes::RecordingToneOutput output;
        SharedTonePlayer player(output);
        player.append(note(760, 262));
        player.append(gap(37));
        player.startIfIdle();
        EXPECT_EQ(player.nextRun(c.limit).ticks, 0) << c.what << ": held";
        player.releaseTicks();
        EXPECT_EQ(runsUntilIdle(player, c.limit), c.runs) << c.what;
        EXPECT_FALSE(player.state().playing) << c.what;
    }
}

TEST(TonePlayerTest, ARunEndsAtTheSameTickWhenANoteIsQueuedDuringIt) {
    fakes::RecordingToneOutput output;
    SharedTonePlayer player(output);
    player.append(note(760, 262));
    player.startIfIdle();
    player.releaseTicks();
    ASSERT_TRUE(player.tick(player.nextRun(1000)));
    // This run is 261 ticks long. The note queued next must not stretch it, so reporting it leaves
    // exactly one tick.
    const auto run = player.nextRun(1000);
    player.append(note(1139, 262));
    ASSERT_TRUE(player.tick(run));
    EXPECT_EQ(player.state().ticksLeft, 1);
    EXPECT_TRUE(player.satisfied(ToneWait::Foreground));
}

TEST(TonePlayerTest, AResetEndsASleepAndVoidsTheRunItInterrupted) {
    fakes::RecordingToneOutput output;
    SharedTonePlayer player(output);
    player.append(note(760, 262));
    player.startIfIdle();
    player.releaseTicks();
    const auto run = player.nextRun(1000);
    // Resets and starts a new note while the main thread may be asleep in the old run.
    std::thread game([&] {
        player.reset();
        player.append(note(1139, 262));
        player.startIfIdle();
        player.releaseTicks();
    });
    // Without the reset's wake-up this sleeps for a minute and then reports the run whole.
    EXPECT_FALSE(
        player.sleepThrough(run, std::chrono::steady_clock::now() + std::chrono::minutes(1)));
    // Waiting here makes sure the new note is queued and released, so the refusal below is due to
    // the outdated run and not to a held player.
    game.join();
    EXPECT_FALSE(player.tick(run)) << "the new note's ticks start afresh";
    EXPECT_EQ(player.state().waitingNotes, 1);
}

}  // namespace
}  // namespace zep
