/*
 * Checks what a key press does to the game state, the screen and the sounds. Each test places
 * objects in the rig's state, passes a key to handleKey and reads back the state, the cells and
 * the speaker's events; the last test calls collectHeart directly. Putting an object in the state
 * and drawing its glyph are separate calls, so a test can have an object in play that is hidden or
 * not drawn. Where a hazard ends play, handleKey leaves by throwing PlayOver, and the checks after
 * it show how far the call had got.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/Keys.hpp"
#include "fakes/GameRig.hpp"
#include "game/HandleKey.hpp"
#include "game/PlayOver.hpp"

namespace zep {
namespace {

using namespace fakes;  // the game rig, its glyphs and attributes, the scripted keys
using keys::kDown;
using keys::kLeft;
using keys::kRight;
using keys::kUp;

constexpr Position kMiddle{10, 40};

// The score starts at 1000 rather than 0, so a test can tell points added from a score
// overwritten: one heart makes it 101000.
class HandleKeyTest : public ::testing::Test {
protected:
    HandleKeyTest() {
        rig.putPlayer(kMiddle);
        rig.state.score = 1000;
        rig.state.waveCounter = 1;
    }
    void press(std::string_view key) { handleKey(rig.services, rig.state, Text(key)); }

    GameRig rig;
};

TEST_F(HandleKeyTest, NoKeyDrawsAndTestsNothing) {
    // The heart shares the player's cell, so any collision test would collect it and any redraw
    // would replace its glyph. An empty key must return before both.
    rig.putHeart(1, kMiddle);
    rig.draw(kMiddle, kHeart, kHeartColour);
    rig.screen.setColour(kChaserColour);

    press("");

    EXPECT_EQ(rig.at(kMiddle).code, kHeart);
    EXPECT_EQ(rig.state.heartRow[1], 10.0);
    EXPECT_EQ(rig.state.score, 1000.0);
    EXPECT_TRUE(rig.speaker.events.empty());
}

// Where to equals from, the key is no move or the field's edge stops it.
struct Move {
    const char* name;
    std::string_view key;
    Position from;
    Position to;
};
// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const Move& m, std::ostream* out) {
    *out << m.name;
}

class PlayerMoves : public ::testing::TestWithParam<Move> {};

TEST_P(PlayerMoves, ErasesTheOldCellAndDrawsThePlayerOnTheNewOne) {
    const Move& move = GetParam();
    GameRig rig;
    rig.putPlayer(move.from);
    rig.draw(move.from, kPlayer, kPlayfieldColour);

    handleKey(rig.services, rig.state, Text(move.key));

    EXPECT_EQ(playerOf(rig.state), move.to);
    EXPECT_EQ(rig.at(move.to).code, kPlayer);
    EXPECT_EQ(rig.at(move.to).attribute, kPlayfieldLook);
    // A player who stays put has just been redrawn on the old cell, so only a real move leaves a
    // blank there.
    if (!(move.to == move.from)) {
        EXPECT_EQ(rig.at(move.from).code, ' ');
    }
    // The cursor stands below the glyph: the player's line never scrolls the field.
    EXPECT_EQ(rig.screen.cursorRow(), move.to.row + 1);
    // On row 23 the cursor ends on row 24, and even there the scroll count must stay 0.
    EXPECT_EQ(rig.screen.scrollCount(), 0);
}

// The edge cases fix the player's range at rows 1 to 23 and columns 1 to 78. NulAlone gives its
// length explicitly, because a string_view made from the bare literal would stop at the NUL and be
// empty, which is the no-key case.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerMoves,
    ::testing::Values(
        Move{"Up", kUp, {10, 40}, {9, 40}}, Move{"Down", kDown, {10, 40}, {11, 40}},
        Move{"Left", kLeft, {10, 40}, {10, 39}}, Move{"Right", kRight, {10, 40}, {10, 41}},
        Move{"UpOnTopRow", kUp, {1, 40}, {1, 40}}, Move{"DownOnRow23", kDown, {23, 40}, {23, 40}},
        Move{"DownFromRow22", kDown, {22, 78}, {23, 78}},
        Move{"LeftOnColumn1", kLeft, {10, 1}, {10, 1}},
        Move{"RightOnColumn78", kRight, {10, 78}, {10, 78}},
        Move{"RightFromColumn77", kRight, {23, 77}, {23, 78}},
        Move{"Letter", "x", {10, 40}, {10, 40}}, Move{"Enter", "\r", {10, 40}, {10, 40}},
        Move{"LetterH", "H", {10, 40}, {10, 40}},
        Move{"NulAlone", std::string_view("\0", 1), {10, 40}, {10, 40}},
        Move{"F1", keys::kF1, {10, 40}, {10, 40}}, Move{"Home", keys::kHome, {10, 40}, {10, 40}}),
    [](const ::testing::TestParamInfo<Move>& test) { return test.param.name; });

// Even a key that moves nothing redraws the player, in whatever colour was set last; the player
// has no colour of its own.
TEST_F(HandleKeyTest, PlayerTakesTheCurrentColour) {
    rig.screen.setColour(kHeartColour);
    press("x");
    EXPECT_EQ(rig.at(kMiddle).attribute, kHeartLook);

    rig.screen.setColour(kChaserColour);
    press(kUp);
    EXPECT_EQ(rig.at({9, 40}).attribute, kChaserLook);
}

struct Collection {
    float waveCounterBefore;
    float waveCounterAfter;
};
std::string nameOf(const Collection& c) {
    // The casts keep the name valid: to_string of a float gives "1.000000", and GoogleTest allows
    // no dot in a test name.
    return "From" + std::to_string(static_cast<int>(c.waveCounterBefore)) + "To" +
           std::to_string(static_cast<int>(c.waveCounterAfter));
}
void PrintTo(const Collection& c, std::ostream* out) {
    *out << nameOf(c);
}

class HeartCollection : public ::testing::TestWithParam<Collection> {};

TEST_P(HeartCollection, CreditsPointsSoundsAndCountsTheWave) {
    GameRig rig;
    rig.putPlayer({5, 5});
    rig.putHeart(3, {5, 6});
    rig.state.score = 1000;
    rig.state.waveCounter = GetParam().waveCounterBefore;

    handleKey(rig.services, rig.state, Text(kRight));

    EXPECT_EQ(rig.state.score, 101000.0);
    EXPECT_EQ(rig.speaker.events, std::vector<std::string>{"g"});
    // A collected heart is marked by row and column 0, a cell the player can't reach.
    EXPECT_EQ(rig.state.heartRow[3], 0.0);
    EXPECT_EQ(rig.state.heartCol[3], 0.0);
    EXPECT_EQ(rig.state.waveCounter, GetParam().waveCounterAfter);
    EXPECT_EQ(rig.at({5, 6}).code, kPlayer);
}

// The fifth heart takes the counter from 5 to 0, not 6, and 0 is the value on which the main loop
// places the next wave.
INSTANTIATE_TEST_SUITE_P(WaveCounter, HeartCollection,
                         ::testing::Values(Collection{1, 2}, Collection{4, 5}, Collection{5, 0}),
                         [](const ::testing::TestParamInfo<Collection>& test) {
                             return nameOf(test.param);
                         });

// Collecting a heart doesn't end the scan: one key press credits both, 1000 + 2 * 100000, and
// moves the counter from 1 to 3.
TEST_F(HandleKeyTest, TwoHeartsOnOneCellAreBothCollected) {
    rig.putHeart(2, {10, 41});
    rig.putHeart(4, {10, 41});

    press(kRight);

    EXPECT_EQ(rig.state.score, 201000.0);
    EXPECT_EQ(rig.speaker.events, (std::vector<std::string>{"g", "g"}));
    EXPECT_EQ(rig.state.waveCounter, 3.0);
    EXPECT_EQ(rig.state.heartRow[2], 0.0);
    EXPECT_EQ(rig.state.heartRow[4], 0.0);
}

TEST_F(HandleKeyTest, ACollectedHeartIsNotCollectedAgain) {
    rig.putHeart(1, kMiddle);
    press("x");
    press("x");
    EXPECT_EQ(rig.speaker.events.size(), 1U);
    EXPECT_EQ(rig.state.waveCounter, 2.0);
}

// The collected flag tells whether the heart is credited before the hazard's PlayOver cuts the
// scan short.
struct SharedCell {
    int heart;
    int hazard;
    bool collected;
};
std::string nameOf(const SharedCell& c) {
    return "Heart" + std::to_string(c.heart) + "Hazard" + std::to_string(c.hazard);
}
void PrintTo(const SharedCell& c, std::ostream* out) {
    *out << nameOf(c);
}

class HeartAndHazardOnOneCell : public ::testing::TestWithParam<SharedCell> {};

TEST_P(HeartAndHazardOnOneCell, TheLowerIndexIsTestedFirst) {
    const SharedCell& c = GetParam();
    GameRig rig;
    rig.putPlayer({7, 7});
    rig.putHeart(c.heart, {7, 8});
    rig.putHazard(c.hazard, {7, 8});
    rig.state.score = 1000;
    rig.state.waveCounter = 1;
    // The heart's glyph covers the hazard's; the hazard still counts.
    rig.draw({7, 8}, kHazard, kHazardColour);
    rig.draw({7, 8}, kHeart, kHeartColour);
    rig.screen.setColour(kChaserColour);

    EXPECT_THROW(handleKey(rig.services, rig.state, Text(kRight)), PlayOver);

    EXPECT_EQ(rig.speaker.events.size(), c.collected ? 1U : 0U);
    EXPECT_EQ(rig.state.score, c.collected ? 101000.0 : 1000.0);
    EXPECT_EQ(rig.state.waveCounter, c.collected ? 2.0 : 1.0);
    // The player is drawn before the cell is tested, so the glyph is there even though the call
    // threw.
    EXPECT_EQ(rig.at({7, 8}).code, kPlayer);
}

// At equal indexes the heart goes first, so {1, 1} is credited. With {4, 3} hazard 3 throws before
// heart 4 is looked at, and score and counter stay as they were.
INSTANTIATE_TEST_SUITE_P(Indexes, HeartAndHazardOnOneCell,
                         ::testing::Values(SharedCell{1, 1, true}, SharedCell{2, 5, true},
                                           SharedCell{4, 3, false}, SharedCell{5, 1, false}),
                         [](const ::testing::TestParamInfo<SharedCell>& test) {
                             return nameOf(test.param);
                         });

TEST_F(HandleKeyTest, AKeyThatLeavesThePlayerOnAHazardEndsPlay) {
    rig.putHazard(5, kMiddle);
    EXPECT_THROW(press("x"), PlayOver);
    EXPECT_EQ(rig.at(kMiddle).code, kPlayer);

    // Up on row 1 moves nothing, yet the cell is still tested. Hazard 5 stays behind on the middle
    // cell and plays no part here.
    rig.putPlayer({1, 40});
    rig.putHazard(2, {1, 40});
    EXPECT_THROW(press(kUp), PlayOver);
}

TEST_F(HandleKeyTest, LeavingACellBlanksWhatItShowedButKeepsItInPlay) {
    // A start on a hazard, with a heart placed there by the first wave.
    rig.putHazard(3, kMiddle);
    rig.putHeart(1, kMiddle);
    rig.draw(kMiddle, kHazard, kHazardColour);
    rig.draw(kMiddle, kHeart, kHeartColour);

    // Only the cell the player arrives on is tested, so stepping off a hazard does not end play.
    EXPECT_NO_THROW(press(kDown));

    EXPECT_EQ(rig.at(kMiddle).code, ' ');
    EXPECT_EQ(rig.at(kMiddle).attribute, kHeartLook);
    EXPECT_EQ(rig.state.heartRow[1], 10.0);
    EXPECT_TRUE(rig.speaker.events.empty());

    // Coming back collects the invisible heart, then meets the invisible hazard.
    EXPECT_THROW(press(kUp), PlayOver);
    EXPECT_EQ(rig.speaker.events.size(), 1U);
}

// Meeting the chaser is left to stepChaser. Here the player may enter its cell and, on leaving,
// blanks its glyph, while the chaser's position in the state is unchanged.
TEST_F(HandleKeyTest, StandingOnTheChaserIsNoEvent) {
    rig.putChaser({10, 41});
    rig.draw({10, 41}, kChaser, kChaserColour);

    press(kRight);
    EXPECT_EQ(rig.at({10, 41}).code, kPlayer);
    press(kRight);
    EXPECT_EQ(rig.at({10, 41}).code, ' ');
    EXPECT_EQ(rig.state.chaserCol, 41.0);
}

TEST(CollectHeart, CreditsTheGivenHeartOnly) {
    GameRig rig;
    rig.putHeart(1, {3, 3});
    rig.putHeart(2, {4, 4});
    rig.state.score = 100;
    rig.state.waveCounter = 1;

    // The heart is chosen by index alone; the test never puts the player on its cell.
    collectHeart(rig.services, rig.state, 2);

    EXPECT_EQ(rig.state.score, 100100.0);
    EXPECT_EQ(rig.state.heartRow[1], 3.0);
    EXPECT_EQ(rig.state.heartRow[2], 0.0);
    EXPECT_EQ(rig.state.heartCol[2], 0.0);
    EXPECT_EQ(rig.state.waveCounter, 2.0);
    EXPECT_EQ(rig.speaker.events, std::vector<std::string>{"g"});
}

}  // namespace
}  // namespace zep
