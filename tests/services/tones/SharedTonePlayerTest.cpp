#include <gtest/gtest.h>

#include <cstdint>

#include "fakes/RecordingToneOutput.hpp"
#include "tones/SharedTonePlayer.hpp"
#include "tones/TonePlayer.hpp"

namespace zep {
namespace {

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
    EXPECT_EQ(player.state().ticksLeft, 262);
    EXPECT_FALSE(player.satisfied(ToneWait::Foreground));
}

TEST(TonePlayerTest, ReleaseOfAnIdlePlayerLetsNoTickThrough) {
    fakes::RecordingToneOutput output;
    SharedTonePlayer player(output);
    player.releaseTicks();
    player.append(note(760));
    EXPECT_FALSE(player.tick());
    EXPECT_EQ(player.state().queued, 1U);
}

}  // namespace
}  // namespace zep
