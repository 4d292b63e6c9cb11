/*
 * Checks how a player's sleep through a run of ticks ends, with a PipeTickSleep doing the waiting.
 * A reset or close from a second thread must break it off, which sleepThrough reports as false. A
 * reset made while nobody slept must not shorten the sleep of a later run, which lasts to its
 * deadline and reports true.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "fakes/RecordingToneOutput.hpp"
#include "sounddevices/PipeTickSleep.hpp"
#include "tones/SharedTonePlayer.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {
namespace {

using std::chrono::steady_clock;

struct SleepingPlayer {
    SleepingPlayer() {
        player.setTickSleep(&sleep);
        playNote();
    }
    void playNote() {
        player.append({ToneEntry::Kind::Note, 262, 760});
        player.startIfIdle();
        player.releaseTicks();
    }

    // Members are destroyed in reverse order, so the player goes before the output and the sleep
    // it was handed.
    fakes::RecordingToneOutput output;
    PipeTickSleep sleep;
    SharedTonePlayer player{output};
};

TEST(PipeTickSleepTest, AResetOrACloseFromAnotherThreadEndsTheSleepAtOnce) {
    struct Case {
        const char* name;
        void (*end)(SharedTonePlayer&);
    };
    const Case cases[] = {
        {"reset", [](SharedTonePlayer& player) { player.reset(); }},
        {"close", [](SharedTonePlayer& player) { player.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SleepingPlayer sleeping;
        // Taken before the thread starts, so the run is always older than the reset or close, even
        // if that comes before the sleep begins.
        const auto run = sleeping.player.nextRun(1000);
        std::thread game([&] { c.end(sleeping.player); });
        // Without the interruption this sleeps for an hour and the test times out.
        EXPECT_FALSE(
            sleeping.player.sleepThrough(run, steady_clock::now() + std::chrono::hours(1)));
        game.join();
    }
}

TEST(PipeTickSleepTest, AnInterruptionLeftFromAnEarlierRunDoesNotCutTheNextOneShort) {
    SleepingPlayer sleeping;
    sleeping.player.reset();  // wakes a sleep that never came
    sleeping.playNote();
    const auto run = sleeping.player.nextRun(1000);
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(20);
    EXPECT_TRUE(sleeping.player.sleepThrough(run, deadline));
    EXPECT_GE(steady_clock::now(), deadline);
}

}  // namespace
}  // namespace zep
