/*
 * Checks the placing of a wave, the chaser's step and the main loop that joins them. A loop pass
 * places a wave if the wave counter is 0, works out delayCount from the calibration count and the
 * level, runs that many inner passes and then steps the chaser. An inner pass polls the keyboard
 * once, adds a point, handles the key and pauses, which uses up random draws. The loop has no
 * normal return in these tests: it ends with PlayOver, on a capture or a hazard, or with
 * InputEnded once the scripted keys run out. Polls, score and generator state therefore tell how
 * many passes were made.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Keys.hpp"
#include "fakes/GameRig.hpp"
#include "game/MainLoop.hpp"
#include "game/PlayOver.hpp"

namespace zep {
namespace {

using namespace fakes;  // the game rig, its glyphs and attributes, the scripted keys
using keys::kLeft;

// Searches the whole screen, because a capture must leave no chaser glyph anywhere, neither on its
// old cell nor on the player's.
bool anyChaserGlyph(const Screen& screen) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
            if (screen.cell(row, col).code == kChaser) return true;
        }
    }
    return false;
}

// The generator's state after `draws` draws from the given one.
std::uint32_t stateAfter(RandomGenerator generator, long draws) {
    // The generator was passed by value, so drawing from it here doesn't advance the caller's own.
    for (long i = 0; i < draws; ++i)
        static_cast<void>(generator.nextUniform());
    return generator.state();
}

TEST(SpawnWave, PlacesFiveHeartsInSteadyRedAndCountsTheWave) {
    GameRig rig;
    rig.random.seed(43200.0);
    rig.state.level = 3;
    // These cells follow from the seed and the order of the draws. An extra draw, or column before
    // row, would move them.
    const std::vector<Position> hearts = {{13, 38}, {2, 29}, {2, 20}, {6, 1}, {9, 72}};

    spawnWave(rig.services, rig.state);

    for (int k = 1; k <= 5; ++k) {
        const Position expected = hearts[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(rig.state.heartRow[k], expected.row) << "heart " << k;
        EXPECT_EQ(rig.state.heartCol[k], expected.col) << "heart " << k;
        EXPECT_EQ(rig.at(expected).code, kHeart);
        EXPECT_EQ(rig.at(expected).attribute, kHeartLook);
    }
    EXPECT_EQ(rig.random.state(), 16625794U);  // ten draws, row then column
    EXPECT_EQ(rig.state.waveCounter, 1.0);
    EXPECT_EQ(rig.state.level, 4.0);
    EXPECT_EQ(rig.screen.foreground(), kHeartColour);
}

// When caught is true, the target is the player's own cell.
struct ChaserMove {
    const char* name;
    Position player;
    Position to;
    bool caught;
};
void PrintTo(const ChaserMove& m, std::ostream* out) {
    *out << m.name;
}

constexpr Position kChaserStart{10, 10};

class ChaserSteps : public ::testing::TestWithParam<ChaserMove> {};

// Row and column each change by at most one toward the player, whatever the distance: from {10,
// 10} to a player at {11, 13} the chaser goes to {11, 11}, closing one of the three columns.
TEST_P(ChaserSteps, OneCellTowardThePlayerOrCapture) {
    const ChaserMove& move = GetParam();
    GameRig rig;
    rig.putPlayer(move.player);
    rig.putChaser(kChaserStart);
    rig.draw(move.player, kPlayer, kPlayfieldColour);
    rig.draw(kChaserStart, kChaser, kPlayfieldColour);
    rig.screen.setColour(kHeartColour);  // as after a wave: the chaser is erased in its colour

    if (move.caught) {
        EXPECT_THROW(stepChaser(rig.services, rig.state), PlayOver);
        // On capture the old glyph is erased and no new one drawn, but the state already holds the
        // chaser's new cell, as the check on chaserOf below shows.
        EXPECT_FALSE(anyChaserGlyph(rig.screen));
    } else {
        stepChaser(rig.services, rig.state);
        EXPECT_EQ(rig.at(move.to).code, kChaser);
        EXPECT_EQ(rig.at(move.to).attribute, kChaserLook);
        EXPECT_EQ(rig.at(kChaserStart).code, ' ');
        // The old cell is blanked before the chaser's colour is set, so the blank keeps the colour
        // that was current on entry.
        EXPECT_EQ(rig.at(kChaserStart).attribute, kHeartLook);
    }
    EXPECT_EQ(chaserOf(rig.state), move.to);
    // The step leaves its colour set, on a capture too, and the next redraw of the player picks it
    // up.
    EXPECT_EQ(rig.screen.foreground(), kChaserColour);
}

// Capture depends on where the step ends: a player two cells away on the diagonal is only
// approached, any of the eight neighbours is caught, and a player already on the chaser's cell is
// caught without a move.
INSTANTIATE_TEST_SUITE_P(
    Moves, ChaserSteps,
    ::testing::Values(ChaserMove{"TwoCellsDiagonal", {12, 12}, {11, 11}, false},
                      ChaserMove{"TwoCellsDiagonalUpLeft", {8, 8}, {9, 9}, false},
                      ChaserMove{"OneRowThreeColumns", {11, 13}, {11, 11}, false},
                      ChaserMove{"FarUpStraight", {3, 10}, {9, 10}, false},
                      ChaserMove{"FarLeftStraight", {10, 2}, {10, 9}, false},
                      ChaserMove{"FarDownRight", {20, 70}, {11, 11}, false},
                      ChaserMove{"AdjacentUpLeft", {9, 9}, {9, 9}, true},
                      ChaserMove{"AdjacentUp", {9, 10}, {9, 10}, true},
                      ChaserMove{"AdjacentUpRight", {9, 11}, {9, 11}, true},
                      ChaserMove{"AdjacentLeft", {10, 9}, {10, 9}, true},
                      ChaserMove{"AdjacentRight", {10, 11}, {10, 11}, true},
                      ChaserMove{"AdjacentDownLeft", {11, 9}, {11, 9}, true},
                      ChaserMove{"AdjacentDown", {11, 10}, {11, 10}, true},
                      ChaserMove{"AdjacentDownRight", {11, 11}, {11, 11}, true},
                      ChaserMove{"SameCell", {10, 10}, {10, 10}, true}),
    [](const ::testing::TestParamInfo<ChaserMove>& test) { return test.param.name; });

struct Covered {
    const char* name;
    int heart;   // index of the heart under the chaser, 0 for none
    int hazard;  // likewise for the hazard
    std::uint8_t visible;
};
void PrintTo(const Covered& c, std::ostream* out) {
    *out << c.name;
}

class ChaserRestores : public ::testing::TestWithParam<Covered> {};

// What lay under the chaser is redrawn from the state, not from a saved cell, so the order of
// drawing decides which glyph stays visible.
TEST_P(ChaserRestores, WhatItCoveredInSteadyRedTheLastDrawnOnTop) {
    const Covered& c = GetParam();
    GameRig rig;
    rig.putPlayer({20, 60});
    rig.putChaser(kChaserStart);
    if (c.heart != 0) rig.putHeart(c.heart, kChaserStart);
    if (c.hazard != 0) rig.putHazard(c.hazard, kChaserStart);
    rig.draw(kChaserStart, kChaser, kChaserColour);

    stepChaser(rig.services, rig.state);

    EXPECT_EQ(rig.at(kChaserStart).code, c.visible);
    EXPECT_EQ(rig.at(kChaserStart).attribute, kUncoveredLook);
    EXPECT_EQ(rig.at({11, 11}).attribute, kChaserLook);
}

// Drawing goes up the indexes, heart before hazard at each. Heart 2 and hazard 2 leave the hazard
// showing; hazard 1 and then heart 4 leave the heart.
INSTANTIATE_TEST_SUITE_P(Cells, ChaserRestores,
                         ::testing::Values(Covered{"Heart", 3, 0, kHeart},
                                           Covered{"Hazard", 0, 3, kHazard},
                                           Covered{"HeartThenHazardOfTheSameIndex", 2, 2, kHazard},
                                           Covered{"LaterHeartOverEarlierHazard", 4, 1, kHeart},
                                           Covered{"LaterHazardOverEarlierHeart", 1, 5, kHazard}),
                         [](const ::testing::TestParamInfo<Covered>& test) {
                             return test.param.name;
                         });

TEST(StepChaser, AHazardItPassesOverStopsBlinking) {
    GameRig rig;
    rig.putPlayer({10, 20});
    rig.putChaser({10, 8});
    rig.putHazard(1, {10, 9});
    rig.draw({10, 9}, kHazard, kHazardColour);
    // Without this check the test could pass on a hazard that never had its own look to lose.
    ASSERT_EQ(rig.at({10, 9}).attribute, kHazardLook);

    stepChaser(rig.services, rig.state);
    EXPECT_EQ(rig.at({10, 9}).code, kChaser);
    // This step, from column 9 to 10, uncovers the hazard; the next one shows that the restored
    // look stays.
    stepChaser(rig.services, rig.state);
    stepChaser(rig.services, rig.state);

    EXPECT_EQ(rig.at({10, 9}).code, kHazard);
    EXPECT_EQ(rig.at({10, 9}).attribute, kUncoveredLook);
}

// Runs main-loop passes until play ends by capture; input never runs out.
class MainLoopTest : public ::testing::Test {
protected:
    // Player and chaser share a cell, so the first chaser step catches the player and a test gets
    // exactly one loop pass unless it moves one of them.
    MainLoopTest() {
        rig.random.seed(43200.0);
        rig.state.score = 100;
        rig.putPlayer({10, 10});
        rig.putChaser({10, 10});
        rig.keyboard.idleForever();
    }
    // Accepts PlayOver from a hazard as well as from the chaser, so a test that cares which it was
    // must check the state afterwards.
    void playUntilCaught() { EXPECT_THROW(mainLoop(rig.services, rig.state), PlayOver); }

    GameRig rig;
};

// The delay count is calibrationCount * (10 - level) / 200, with the level as it stands after any
// wave: 740 at level 9 gives 3.7, and so 3 inner passes.
struct Pace {
    const char* name;
    float calibrationCount;
    float levelBefore;
    float waveCounter;  // 0: this pass places a wave and raises the level first
    float delayCount;
    int passes;
};
void PrintTo(const Pace& p, std::ostream* out) {
    *out << p.name;
}

class InnerLoopPasses : public ::testing::TestWithParam<Pace> {};

TEST_P(InnerLoopPasses, AreTheWholePartOfDelayCount) {
    const Pace& p = GetParam();
    GameRig rig;
    rig.random.seed(43200.0);
    // A copy taken before the loop runs, from which the expected number of draws is replayed.
    const RandomGenerator before = rig.random;
    // Idle polls return no key, so no heart can be collected and the score counts inner passes
    // alone.
    rig.keyboard.idleForever();
    rig.putPlayer({10, 10});
    rig.putChaser({10, 10});
    rig.state.score = 100;
    rig.state.calibrationCount = p.calibrationCount;
    rig.state.level = p.levelBefore;
    rig.state.waveCounter = p.waveCounter;

    EXPECT_THROW(mainLoop(rig.services, rig.state), PlayOver);

    EXPECT_EQ(rig.state.delayCount.value(), p.delayCount);
    EXPECT_EQ(rig.keyboard.polls(), p.passes);
    EXPECT_EQ(rig.state.score, 100.0 + p.passes);
    const long waveDraws = p.waveCounter == 0.0F ? 10 : 0;
    // Ten draws for each inner pass, plus ten if a wave was placed: Level2 makes 10 + 400.
    EXPECT_EQ(rig.random.state(), stateAfter(before, waveDraws + 10L * p.passes));
}

// The fraction is dropped, so 0.99 gives no pass. At 0 or below, the inner loop is skipped
// altogether but the chaser still steps, which is what ends those runs.
INSTANTIATE_TEST_SUITE_P(
    DelayCounts, InnerLoopPasses,
    ::testing::Values(Pace{"Fraction", 740, 9, 1, 3.7F, 3}, Pace{"ExactlyOne", 200, 9, 1, 1, 1},
                      Pace{"JustBelowOne", 22, 1, 1, 0.99F, 0}, Pace{"Zero", 200, 10, 1, 0, 0},
                      Pace{"Negative", 200, 11, 1, -1, 0}, Pace{"Level1", 1000, 0, 0, 45, 45},
                      Pace{"Level2", 1000, 1, 0, 40, 40}, Pace{"Level3", 1000, 2, 0, 35, 35},
                      Pace{"Level4", 1000, 3, 0, 30, 30}, Pace{"Level5", 1000, 4, 0, 25, 25},
                      Pace{"Level6", 1000, 5, 0, 20, 20}, Pace{"Level7", 1000, 6, 0, 15, 15},
                      Pace{"Level8", 1000, 7, 0, 10, 10}, Pace{"Level9", 1000, 8, 0, 5, 5},
                      Pace{"Level10", 1000, 9, 0, 0, 0}, Pace{"Level11", 1000, 10, 0, -5, 0}),
    [](const ::testing::TestParamInfo<Pace>& test) { return test.param.name; });

// Two passes take the score from 16777214 to 2^24, where a float can no longer hold the next odd
// number and adding 1 changes nothing. The heart then adds its 100000, and the remaining passes of
// the 45 add nothing either, since each sum rounds back to 16877216.
TEST_F(MainLoopTest, ScoreStopsGainingSinglePointsAt2To24ButHeartsStillCount) {
    rig.state.calibrationCount = 1000;
    rig.state.level = 1;
    rig.state.waveCounter = 1;
    rig.state.score = 16777214;
    rig.putHeart(1, {10, 10});
    rig.keyboard.idle(2);
    rig.keyboard.type("x");  // third pass: the score is already stuck at 2^24

    playUntilCaught();

    EXPECT_EQ(rig.keyboard.polls(), 45);
    EXPECT_EQ(rig.state.score, 16877216.0);
}

// The heart sets the counter to 0 in the first pass, but that pass still finishes its 45 inner
// passes. Only the next one places the wave, raises the level to 2 and runs 40. The chaser needs
// two steps from column 12, so play lasts exactly those two passes.
TEST_F(MainLoopTest, AfterTheFifthHeartTheNextPassPlacesAWaveAtTheNewPace) {
    rig.state.calibrationCount = 1000;
    rig.state.level = 1;
    rig.state.waveCounter = 5;
    rig.putHeart(5, {10, 10});
    rig.putChaser({10, 12});  // caught at the end of the second pass
    rig.keyboard.type("x");

    playUntilCaught();

    EXPECT_EQ(rig.keyboard.polls(), 45 + 40);
    EXPECT_EQ(rig.state.level, 2.0);
    EXPECT_EQ(rig.state.waveCounter, 1.0);
    EXPECT_EQ(rig.state.score, 100.0 + 85 + 100000);
}

TEST_F(MainLoopTest, AHazardEndsPlayInTheMiddleOfAPass) {
    rig.state.calibrationCount = 1000;
    rig.state.level = 9;  // five passes
    rig.state.waveCounter = 1;
    rig.putPlayer({10, 13});
    rig.putChaser({1, 1});
    rig.putHazard(2, {10, 12});
    const std::uint32_t seeded = rig.random.state();
    rig.keyboard.type(kLeft);

    playUntilCaught();

    EXPECT_EQ(rig.keyboard.polls(), 1);
    // The point for the pass is added before its key is handled, so the fatal pass still counts.
    EXPECT_EQ(rig.state.score, 101.0);
    EXPECT_EQ(chaserOf(rig.state), (Position{1, 1}));
    EXPECT_EQ(rig.random.state(), seeded);  // the pause of that pass is not made
}

TEST_F(MainLoopTest, PlayerOnTheChaserCellAtTheStepIsCaught) {
    rig.state.calibrationCount = 1000;
    rig.state.level = 9;  // five passes
    rig.state.waveCounter = 1;
    rig.putPlayer({10, 13});
    // The third key puts the player on the chaser's cell. Play goes on for two more idle polls,
    // and the capture comes only with the step after the fifth.
    for (int i = 0; i < 3; ++i)
        rig.keyboard.type(kLeft);

    playUntilCaught();

    EXPECT_EQ(rig.keyboard.polls(), 5);
    EXPECT_EQ(chaserOf(rig.state), (Position{10, 10}));
}

TEST(MainLoop, PlayerWhoPassesThroughTheChaserIsNotCaught) {
    GameRig rig;
    rig.state.calibrationCount = 1000;
    rig.state.level = 9;  // five passes
    rig.state.waveCounter = 1;
    rig.putPlayer({10, 13});
    rig.putChaser({10, 10});
    // Five keys fill the five inner passes and carry the player from column 13 to 8, across the
    // chaser at 10. The step then ends on 9, one short of the player, and the next poll finds the
    // script empty.
    for (int i = 0; i < 5; ++i)
        rig.keyboard.type(kLeft);

    EXPECT_THROW(mainLoop(rig.services, rig.state), InputEnded);

    EXPECT_EQ(playerOf(rig.state), (Position{10, 8}));
    EXPECT_EQ(chaserOf(rig.state), (Position{10, 9}));
    EXPECT_EQ(rig.at({10, 9}).code, kChaser);
    EXPECT_EQ(rig.at({10, 10}).code, ' ');
}

TEST(MainLoop, PlayerIsRedInAPassThatPlacedAWaveAndGreyAfterTheChaserStep) {
    GameRig rig;
    rig.random.seed(43200.0);         // no heart of the wave lands on the player
    rig.state.calibrationCount = 45;  // two passes at level 1
    rig.putPlayer({20, 60});
    rig.putChaser({1, 1});
    rig.draw({20, 60}, kPlayer, kPlayfieldColour);
    std::vector<std::uint8_t> seen;
    // The hook sees the cell before that poll's key is handled, so each entry shows the effect of
    // earlier keys only.
    rig.keyboard.onPoll([&] { seen.push_back(rig.at({20, 60}).attribute); });
    for (int pass = 0; pass < 2; ++pass) {
        rig.keyboard.type("x");
        rig.keyboard.idle(1);
    }

    EXPECT_THROW(mainLoop(rig.services, rig.state), InputEnded);

    // The first "x" redraws the player in the wave's red, seen from the second poll. The chaser's
    // step changes the current colour but not the player's cell, so the third poll still sees red;
    // the second "x" then takes the new colour. The fifth entry comes from the poll that ends the
    // input.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{kPlayfieldLook, kHeartLook, kHeartLook, kChaserLook,
                                               kChaserLook}));
}

}  // namespace
}  // namespace zep
