/*
 * Drives runProgram from title to exit on a fake rig: the keys are scripted first, the run plays
 * through in one call, and then the screen, speaker events, record reads and writes and leftover
 * keys are checked. The fixture's keyboard callback counts title banners and passes control to a
 * test's own hook, which must be set before run() and can change the records or throw in mid-game.
 * Tests that loop over several cases build a fresh rig for each, so neither the counter nor the
 * hook takes part there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramError.hpp"
#include "fakes/GameRig.hpp"
#include "game/ProgramLoop.hpp"

namespace zep {
namespace {

using fakes::textAt;
using fakes::trimmedRow;

// A clock step of a whole second makes the calibration count nothing: no inner-loop passes, no
// key polls in play, and the chaser catches the player that never moves.
constexpr double kNoPolls = 1.0;
// A step of a millisecond gives a calibration of about a thousand passes: play polls keys.
constexpr double kPolls = 0.001;

constexpr const char* kBanner = "| ZEP verze 4.0 |";
constexpr const char* kKeyPrompt = "Hit any key to return to system";

bool bannerShown(const Screen& screen) {
    return textAt(screen, 2, 33, 17) == kBanner;
}

// The first row whose text begins with `prefix`, or 0.
int rowStartingWith(const Screen& screen, const std::string& prefix) {
    // Rows count from 1, which leaves 0 free to mean that no row matched.
    for (int row = 1; row <= kScreenRows; ++row) {
        if (screen.rowText(row).starts_with(prefix)) return row;
    }
    return 0;
}

class ProgramLoopTest : public ::testing::Test {
protected:
    explicit ProgramLoopTest(double clockStep = kNoPolls) : game(clockStep) {
        // The callback runs on blocking waits as well as on polls. It counts the banner before
        // calling the hook, so a hook that tests bannersAtPoll already sees the current title
        // included.
        game.keyboard.onPoll([this] {
            if (bannerShown(game.screen)) ++bannersAtPoll;
            if (onPoll) onPoll();
        });
    }

    int run(const ProgramEnvironment& environment = {}) {
        return runProgram(game.services, environment);
    }

    fakes::GameRig game;
    int bannersAtPoll = 0;
    std::function<void()> onPoll;
};

TEST_F(ProgramLoopTest, PlaysUntilCaughtThenAgainThenEnds) {
    game.records.record = RecordEntry{"Eva", 250.0};
    game.keyboard.typeText("t");  // title
    // The "x" ends the game-over wait, and "a" with Enter answers the new-game question; the
    // second round answers "n" and ends the program. A record of 250 is not beaten, so no name is
    // asked for and nothing is written.
    game.keyboard.typeText("xa\r");
    game.keyboard.typeText("t");
    game.keyboard.typeText("xn\r");

    EXPECT_EQ(run(), 0);

    EXPECT_EQ(bannersAtPoll, 2);
    EXPECT_EQ(game.speaker.events, (std::vector<std::string>{"reset", "C", "reset", "C", "reset"}));
    EXPECT_EQ(trimmedRow(game.screen, 1), "Chces novou hru (A/N)n");
    EXPECT_EQ(game.keyboard.pending(), 0U);
    EXPECT_EQ(game.records.reads, 2);
    EXPECT_EQ(game.records.writes, 0);
}

TEST_F(ProgramLoopTest, NewRecordThatCannotBeStoredIsReported) {
    struct Surroundings {
        const char* name;
        ProgramEnvironment environment;
        bool waitsForKey;
    };
    // Redirecting either input or output is enough to drop the final key prompt.
    const std::vector<Surroundings> cases{
        {"terminal", {false, false, {}, {}}, true},
        {"input redirected", {true, false, {}, {}}, false},
        {"output redirected", {false, true, {}, {}}, false},
    };
    for (const Surroundings& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::GameRig fresh(kNoPolls);
        fresh.records.record = RecordEntry{"Eva", 50.0};
        // A failed write is followed by a second one, so both have to fail before the error text
        // reaches the screen.
        fresh.records.writeFailures = {error::PathFileAccess, error::PathFileAccess};
        fresh.keyboard.typeText("tJan\r");
        // The idle step and the "k" count as one pending entry each: both are used up at the key
        // prompt, or 2 remain when there is none.
        fresh.keyboard.idle(1);
        fresh.keyboard.typeText("k");

        EXPECT_EQ(runProgram(fresh.services, c.environment), 0);

        EXPECT_EQ(trimmedRow(fresh.screen, 17), "Vloz sve jmeno Jan");
        EXPECT_TRUE(fresh.screen.rowText(19).starts_with("Path/File access error"));
        EXPECT_EQ(rowStartingWith(fresh.screen, kKeyPrompt), c.waitsForKey ? 21 : 0);
        EXPECT_EQ(fresh.keyboard.pending(), c.waitsForKey ? 0U : 2U);
        EXPECT_EQ(fresh.speaker.events.back(), "reset");
        EXPECT_EQ(fresh.records.writes, 2);
    }
}

TEST_F(ProgramLoopTest, CtrlCAtTheNamePromptEndsWithoutAReport) {
    game.records.record = RecordEntry{"Eva", 50.0};
    // Ctrl+C comes as character 3 before any Enter, so the half-typed "Ja" is dropped and Eva
    // keeps the record.
    game.keyboard.typeText("tJa\x03");
    game.keyboard.idle(1);
    game.keyboard.typeText("k");
    std::vector<std::string> kept;
    ProgramEnvironment environment;
    environment.keepLine = [&kept](std::string_view line) { kept.emplace_back(line); };

    EXPECT_EQ(run(environment), 0);

    EXPECT_EQ(kept, std::vector<std::string>{"*Break*"});
    EXPECT_EQ(trimmedRow(game.screen, 17), "Vloz sve jmeno Ja*Break*");
    EXPECT_EQ(trimmedRow(game.screen, 18), kKeyPrompt);
    EXPECT_EQ(game.keyboard.pending(), 0U);
    EXPECT_EQ(game.records.writes, 0);
    EXPECT_EQ(game.records.record->holderName, "Eva");
    EXPECT_EQ(game.speaker.events, (std::vector<std::string>{"reset", "C", "reset"}));
}

TEST_F(ProgramLoopTest, InputEndingDuringPlayIsABreak) {
    for (const bool interactive : {false, true}) {
        SCOPED_TRACE(interactive ? "terminal" : "input redirected");
        fakes::GameRig fresh(kPolls);
        // The script runs out after the title key, so the first poll in play meets the end of
        // input. The game-over record is not reached, hence 0 reads.
        fresh.keyboard.typeText("t");

        std::vector<std::string> kept;
        const ProgramEnvironment environment{
            !interactive, false, {}, [&kept](std::string_view line) { kept.emplace_back(line); }};
        EXPECT_EQ(runProgram(fresh.services, environment), 0);

        EXPECT_EQ(kept, std::vector<std::string>{"*Break*"});
        const int breakRow = rowStartingWith(fresh.screen, "*Break*");
        // Without this stop, a missing break line would make the next check look for the prompt in
        // row 1.
        ASSERT_NE(breakRow, 0);
        EXPECT_EQ(rowStartingWith(fresh.screen, kKeyPrompt), interactive ? breakRow + 1 : 0);
        EXPECT_EQ(fresh.speaker.events, (std::vector<std::string>{"reset", "reset"}));
        EXPECT_EQ(fresh.records.reads, 0);
    }
}

class ProgramLoopPollingTest : public ProgramLoopTest {
protected:
    ProgramLoopPollingTest() : ProgramLoopTest(kPolls) {}
};

TEST_F(ProgramLoopPollingTest, ErrorInPlayGoesToTheRecordOnThePlayfield) {
    game.records.record = RecordEntry{"Eva", 250.0};
    std::optional<Screen> atWait;
    onPoll = [this, &atWait] {
        // The title and game over wait; play polls.
        if (game.keyboard.waits() == 2) atWait = game.screen;
        // This is the first poll of play, after the title's single wait. The poll count is still 1
        // at the game-over wait, so the test on waits keeps the error from being thrown again
        // there.
        if (game.keyboard.polls() == 1 && game.keyboard.waits() == 1) {
            throw ProgramError(error::IllegalFunctionCall, "play");
        }
    };
    game.keyboard.typeText("txn\r");

    EXPECT_EQ(run(), 0);

    ASSERT_TRUE(atWait.has_value());
    EXPECT_NE(textAt(*atWait, 12, 40, 9), "GAME OVER");
    EXPECT_EQ(textAt(*atWait, 16, 30, 31), "Dosavadni rekord drzi NIGHTJAR.");
    EXPECT_EQ(textAt(*atWait, 17, 35, 15), "Ma 100000 bodu.");
    EXPECT_EQ(game.speaker.events, (std::vector<std::string>{"reset", "reset"}));
    EXPECT_EQ(game.records.record->holderName, "NIGHTJAR");
}

TEST_F(ProgramLoopTest, EachGameRecoversFromItsOwnFirstError) {
    // No record file at the first game over, and none again by the second.
    onPoll = [this] {
        // True from the second title wait on, so the record that the first game stored is gone
        // before the second game over looks for it.
        if (bannersAtPoll == 2) game.records.record.reset();
    };
    game.keyboard.typeText("txa\rtxn\r");

    EXPECT_EQ(run(), 0);

    // Each game reads, finds no record, writes one and reads again: 2 reads and 1 write, doubled
    // over two games.
    EXPECT_EQ(game.records.reads, 4);
    EXPECT_EQ(game.records.writes, 2);
    EXPECT_EQ(trimmedRow(game.screen, 1), "Chces novou hru (A/N)n");
    EXPECT_EQ(game.keyboard.pending(), 0U);
}

}  // namespace
}  // namespace zep
