/*
 * Follows an error of the record store through the trap and back into game over. The first tests
 * use a trap alone; the later ones run gameOver on a rig whose store fails reads and writes as
 * scripted. The first error of a game fires the trap, which stores the default record, and game
 * over then reads the record again and goes on; a second error leaves gameOver as a ProgramError.
 * Failures and keys must be scripted before the call, because gameOver uses them up as it runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ProgramError.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/GameRig.hpp"
#include "game/GameOver.hpp"

namespace zep {
namespace {

using fakes::trimmedRow;

TEST(ErrorTrapTest, FiresOncePerArming) {
    ErrorTrap trap;
    EXPECT_EQ(trap.trapState(), TrapState::Disarmed);
    EXPECT_FALSE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Disarmed);

    trap.armErrorTrap();
    EXPECT_TRUE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Fired);
    EXPECT_FALSE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Fired);

    // Without a new arming the trap would stay Fired and the last fire would return false.
    trap.disarm();
    trap.armErrorTrap();
    EXPECT_TRUE(trap.fire());
}

TEST(ErrorTrapTest, RecoveryWritesTheDefaultRecordOrRaisesTheErrorAgain) {
    fakes::MemoryRecordStore records;
    ErrorTrap trap;
    const ProgramError failure(error::DiskFull, "writing the record file");

    trap.armErrorTrap();
    trap.recover(failure, records);
    ASSERT_TRUE(records.record.has_value());
    EXPECT_EQ(records.record->holderName, "NIGHTJAR");

    records.record.reset();
    try {
        // The trap has fired above, so this call must pass the same error on, number and place
        // unchanged, and leave the store empty.
        trap.recover(failure, records);
        FAIL() << "a fired trap caught a second error";
    } catch (const ProgramError& raised) {
        EXPECT_EQ(raised.number(), error::DiskFull);
        EXPECT_EQ(raised.where(), "writing the record file");
    }
    EXPECT_FALSE(records.record.has_value());

    trap.disarm();
    EXPECT_THROW(trap.recover(failure, records), ProgramError);
}

// Game over within games: each game arms the trap anew, as startGame does.
class TrapInGameOverTest : public ::testing::Test {
protected:
    GameOverResult playGameOver(double score) {
        // The rig keeps its trap from game to game; this pair makes a fired one ready again, or
        // the next game's first error would escape.
        game.trap.disarm();
        game.trap.armErrorTrap();
        GameState state;
        state.score = score;
        return gameOver(game.services, state);
    }
    int errorOfGameOver(double score) {
        try {
            playGameOver(score);
        } catch (const ProgramError& raised) {
            return raised.number();
        }
        return 0;
    }

    fakes::GameRig game;
};

TEST_F(TrapInGameOverTest, FailedReadIsRecoveredWithoutDrawingTheScreenAgain) {
    game.records.record = RecordEntry{"Eva", 250.0};
    game.records.readFailures = {error::DeviceIo};
    std::optional<Screen> atWait;
    game.keyboard.onPoll([&] {
        if (!atWait) atWait = game.screen;
    });
    game.keyboard.typeText("xn\r");

    EXPECT_EQ(playGameOver(100.0), GameOverResult::EndProgram);

    EXPECT_EQ(game.trap.trapState(), TrapState::Fired);
    // The failed read and the one after the recovery, which finds the default record in place of
    // Eva's.
    EXPECT_EQ(game.records.reads, 2);
    ASSERT_TRUE(atWait.has_value());
    EXPECT_EQ(trimmedRow(*atWait, 12, 40), "GAME OVER");
    EXPECT_EQ(trimmedRow(*atWait, 16, 30), "Dosavadni rekord drzi NIGHTJAR.");
    // A single C shows that the recovery went back to a point after the heading was drawn and
    // sounded.
    EXPECT_EQ(game.speaker.events, std::vector<std::string>{"C"});
}

TEST_F(TrapInGameOverTest, FailedWriteOfTheNewRecordAsksForTheNameAgain) {
    game.records.writeFailures = {error::DiskFull};
    game.records.record = RecordEntry{"Eva", 250.0};
    game.keyboard.typeText("Jan\rOla\rxn\r");

    // 200000 beats 250, so Jan is taken, but the write fails and the trap stores the default of
    // 100000; 200000 beats that too, so the name is asked for again.
    EXPECT_EQ(playGameOver(200000.0), GameOverResult::EndProgram);

    EXPECT_EQ(game.records.writes, 3);  // Jan failed, the default, Ola
    ASSERT_TRUE(game.records.record.has_value());
    EXPECT_EQ(game.records.record->holderName, "Ola");
    EXPECT_EQ(double{game.records.record->bestScore}, 200000.0);
}

TEST_F(TrapInGameOverTest, FailedWriteBelowTheDefaultShowsTheDefaultHolder) {
    game.records.writeFailures = {error::DiskFull};
    game.records.record = RecordEntry{"Eva", 250.0};
    std::optional<Screen> atWait;
    game.keyboard.typeText("Jan\r");
    game.keyboard.onPoll([&] {
        // The wait's first poll: only "xn\r" is left.
        if (!atWait && game.keyboard.pending() == 3) atWait = game.screen;
    });
    game.keyboard.typeText("xn\r");

    // 1000 beats Eva's 250 but not the 100000 that the recovery stores, so after Jan's failed
    // write the holder is shown and no second name is taken.
    EXPECT_EQ(playGameOver(1000.0), GameOverResult::EndProgram);

    ASSERT_TRUE(atWait.has_value());
    EXPECT_EQ(trimmedRow(*atWait, 16, 30), "Dosavadni rekord drzi NIGHTJAR.");
    // The 18 characters of prompt and name stay on the row, as the recovery does not clear it; 16
    // blanks lead up to column 35.
    EXPECT_EQ(trimmedRow(*atWait, 17),
              "Vloz sve jmeno Jan" + std::string(16, ' ') + "Ma 100000 bodu.");
}

TEST_F(TrapInGameOverTest, SecondErrorOfTheSameGameEscapes) {
    struct SecondError {
        const char* name;
        std::vector<int> readFailures;
        std::vector<int> writeFailures;
        double score;
        int escaping;
    };
    // The number that escapes is that of the second error. In the last two cases the trap's own
    // write of the default raises it, after the trap has already fired.
    const std::vector<SecondError> cases{
        {"read fails again", {error::FileNotFound, error::DeviceIo}, {}, 100.0, error::DeviceIo},
        {"default record cannot be written",
         {error::FileNotFound},
         {error::PathFileAccess},
         100.0,
         error::PathFileAccess},
        {"new record and default cannot be written",
         {},
         {error::PathFileAccess, error::PermissionDenied},
         200000.0,
         error::PermissionDenied},
    };
    for (const SecondError& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::GameRig fresh;
        fresh.records.record = RecordEntry{"Eva", 250.0};
        fresh.records.readFailures = c.readFailures;
        fresh.records.writeFailures = c.writeFailures;
        fresh.keyboard.typeText("Jan\r");
        fresh.trap.armErrorTrap();
        GameState state;
        state.score = c.score;

        try {
            gameOver(fresh.services, state);
            ADD_FAILURE() << "no error escaped";
        } catch (const ProgramError& raised) {
            EXPECT_EQ(raised.number(), c.escaping);
        }
        EXPECT_EQ(fresh.trap.trapState(), TrapState::Fired);
    }
}

TEST_F(TrapInGameOverTest, EveryGameHasItsOwnRecovery) {
    // Game 1: no record file; the trap writes the default.
    game.keyboard.typeText("xa\r");
    EXPECT_EQ(playGameOver(100.0), GameOverResult::NewGame);
    EXPECT_EQ(game.trap.trapState(), TrapState::Fired);

    // Game 2: an unreadable file again; the new game's trap catches it as well.
    game.records.readFailures = {error::InputPastEnd};
    game.keyboard.typeText("xa\r");
    EXPECT_EQ(playGameOver(100.0), GameOverResult::NewGame);

    // Game 3: its first error is caught, its second one escapes.
    game.records.readFailures = {error::InputPastEnd, error::InputPastEnd};
    game.keyboard.typeText("xn\r");
    EXPECT_EQ(errorOfGameOver(100.0), error::InputPastEnd);
    // Each game reads twice: a first read that fails and another after the trap has stored the
    // default.
    EXPECT_EQ(game.records.reads, 2 + 2 + 2);
}

}  // namespace
}  // namespace zep
