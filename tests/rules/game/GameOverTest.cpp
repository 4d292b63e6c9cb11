/*
 * Takes game over from its heading through the record to the question about a new game, on a rig
 * of fakes. gameOver shows the score, then names the holder or takes the player's name and stores
 * it, waits for a key that is not an arrow and returns the answer. The keys must be scripted
 * beforehand in the order these steps read them. The trap must be armed as well, because a missing
 * record is an error that its recovery turns into the default record. The last tests inject store
 * errors to show that one per game is recovered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Keys.hpp"
#include "core/ProgramError.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/GameRig.hpp"
#include "game/GameOver.hpp"

namespace zep {
namespace {

using fakes::textAt;
using fakes::trimmedRow;

// Runs game over to its end ("x" ends the wait, "n" answers the question) after `typed`, and
// returns the screen as it stood when the wait for a key began.
Screen screenAtWait(fakes::GameRig& game, double score, std::string_view typed = "") {
    // The order matters: once just the three keys x, n and Enter are left, a typed name has been
    // read and the wait has begun. With nothing typed, the hook's first call already finds three.
    game.keyboard.typeText(typed);
    game.keyboard.typeText("xn\r");
    std::optional<Screen> shown;
    game.keyboard.onPoll([&] {
        if (!shown && game.keyboard.pending() == 3) shown = game.screen;
    });
    GameState state;
    state.score = score;
    EXPECT_EQ(gameOver(game.services, state), GameOverResult::EndProgram);
    EXPECT_EQ(game.keyboard.pending(), 0U);
    // If the hook never found three keys left, this is a blank screen, on which the callers' row
    // checks fail.
    return shown.value_or(Screen{});
}

class GameOverTest : public ::testing::Test {
protected:
    GameOverTest() { game.trap.armErrorTrap(); }  // as startGame leaves it

    fakes::GameRig game;
    GameState state;
};

TEST_F(GameOverTest, ShowsGameOverAndScoreInTheirColoursAndSoundsC) {
    // Text in the playfield's colours is left on row 5, so the checks below show that the screen
    // is cleared and the colours are set anew.
    game.screen.setColour(kPlayfieldColour, kPlayfieldBackground);
    game.screen.moveCursor(5, 5);
    game.screen.writeLine("playfield");
    state.score = 4321.0;

    showGameOver(game.services, state);

    EXPECT_EQ(trimmedRow(game.screen, 5), "");
    EXPECT_EQ(trimmedRow(game.screen, 12), std::string(39, ' ') + "GAME OVER");
    EXPECT_EQ(trimmedRow(game.screen, 14, 35), "TVOJE SCORE: 4321");
    // A blank follows the number, so 18 columns are written, 35 to 52, and the second loop below
    // checks the look of the blank too.
    EXPECT_EQ(textAt(game.screen, 14, 35, 18), "TVOJE SCORE: 4321 ");
    for (int column = 40; column < 49; ++column) {
        EXPECT_EQ(game.screen.cell(12, column).attribute, fakes::kGameOverLook)
            << "column " << column;
    }
    for (int column = 35; column < 53; ++column) {
        EXPECT_EQ(game.screen.cell(14, column).attribute, fakes::kScoreLook) << "column " << column;
    }
    EXPECT_EQ(game.screen.cursorRow(), 15);
    EXPECT_EQ(game.screen.cursorColumn(), 1);
    EXPECT_EQ(game.speaker.events, std::vector<std::string>{"C"});
}

TEST_F(GameOverTest, LargeScoreShowsInExponentForm) {
    state.score = 12345678.0;
    showGameOver(game.services, state);
    // Seven digits are kept: 12345678 rounds to 1.234568E+07. The label's 13 characters, the
    // number's 12 and the blank make 26.
    EXPECT_EQ(textAt(game.screen, 14, 35, 26), "TVOJE SCORE: 1.234568E+07 ");
}

struct HolderCase {
    const char* name;
    std::optional<RecordEntry> record;
    double score;
    std::string row16;  // from column 30
    std::string row17;  // from column 35
};

TEST_F(GameOverTest, ScoreNotAboveTheRecordShowsTheHolder) {
    // A record has to be exceeded: 100000 against the default and 250 against 250 both leave the
    // holder. The last case sets 12345679 against 12345680, which print alike as 1.234568E+07 but
    // still differ as numbers.
    const std::vector<HolderCase> cases{
        {"no record file", std::nullopt, 100.0, "Dosavadni rekord drzi NIGHTJAR.",
         "Ma 100000 bodu."},
        {"equal to the default", std::nullopt, 100000.0, "Dosavadni rekord drzi NIGHTJAR.",
         "Ma 100000 bodu."},
        {"lower score", RecordEntry{"Eva", 250.0}, 100.0, "Dosavadni rekord drzi Eva.",
         "Ma 250 bodu."},
        {"equal score", RecordEntry{"Eva", 250.0}, 250.0, "Dosavadni rekord drzi Eva.",
         "Ma 250 bodu."},
        {"empty holder name", RecordEntry{"", 250.0}, 100.0, "Dosavadni rekord drzi .",
         "Ma 250 bodu."},
        {"exponent best score", RecordEntry{"Max", 12345680.0}, 12345679.0,
         "Dosavadni rekord drzi Max.", "Ma 1.234568E+07 bodu."},
    };
    for (const HolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::GameRig fresh;
        fresh.trap.armErrorTrap();
        fresh.records.record = c.record;

        const Screen shown = screenAtWait(fresh, c.score);

        EXPECT_EQ(textAt(shown, 12, 40, 9), "GAME OVER");
        EXPECT_EQ(trimmedRow(shown, 16), std::string(29, ' ') + c.row16);
        EXPECT_EQ(trimmedRow(shown, 17), std::string(34, ' ') + c.row17);
        EXPECT_EQ(shown.cell(16, 30).attribute, fakes::kScoreLook);
        EXPECT_EQ(shown.cell(17, 35).attribute, fakes::kScoreLook);
        // Only a missing record causes a write, that of the default; a holder who is not beaten is
        // not stored again.
        EXPECT_EQ(fresh.records.writes, c.record ? 0 : 1);
    }
}

TEST_F(GameOverTest, MissingRecordIsReplacedByTheDefault) {
    static_cast<void>(screenAtWait(game, 100.0));
    ASSERT_TRUE(game.records.record.has_value());
    EXPECT_EQ(game.records.record->holderName, "NIGHTJAR");
    EXPECT_EQ(double{game.records.record->bestScore}, 100000.0);
    EXPECT_EQ(game.trap.trapState(), TrapState::Fired);
}

TEST_F(GameOverTest, LongHolderNameWrapsAndBestScoreIsWrittenOverIt) {
    std::string name;
    for (int i = 0; i < 6; ++i)
        name += "abcdefghij";  // 60 characters, too long for row 16
    game.records.record = RecordEntry{name, 100000.0};

    const Screen shown = screenAtWait(game, 100.0);

    // The text ends in column 50 and a blank follows, so 29 columns are left; the name needs 60
    // and goes to row 17 whole.
    EXPECT_EQ(trimmedRow(shown, 16), std::string(29, ' ') + "Dosavadni rekord drzi");
    // The best score goes to column 35 of row 17 whatever stands there: its 15 characters cover
    // columns 35 to 49 of the name, and the period after the name lands in column 61.
    EXPECT_EQ(trimmedRow(shown, 17),
              name.substr(0, 34) + "Ma 100000 bodu." + name.substr(49) + ".");
}

TEST_F(GameOverTest, HigherScoreTakesTheNameAndStoresIt) {
    game.records.record = RecordEntry{"Eva", 250.0};

    const Screen shown = screenAtWait(game, 1000.0, "Jan\r");

    EXPECT_EQ(trimmedRow(shown, 16), std::string(35, ' ') + "Zlomil jsi rekord!");
    EXPECT_EQ(trimmedRow(shown, 17), "Vloz sve jmeno Jan");
    EXPECT_EQ(shown.cell(17, 1).attribute, fakes::kScoreLook);
    // The prompt takes 15 columns, so column 16 holds the J: typed letters have the same look as
    // the prompt.
    EXPECT_EQ(shown.cell(17, 16).attribute, fakes::kScoreLook);
    ASSERT_TRUE(game.records.record.has_value());
    EXPECT_EQ(game.records.record->holderName, "Jan");
    EXPECT_EQ(double{game.records.record->bestScore}, 1000.0);
}

TEST_F(GameOverTest, ArrowsDoNotEndTheWaitButOtherKeysDo) {
    struct KeyCase {
        const char* name;
        Text key;
    };
    // Extended keys such as F1 and Home end the wait too: it passes over the four arrows, not over
    // a whole class of keys. Ctrl+C counts as a plain key.
    const std::vector<KeyCase> cases{
        {"letter", "x"},
        {"Enter", "\r"},
        {"Ctrl+C", "\x03"},
        {"F1", extendedKey(ScanCode::F1)},
        {"Home", extendedKey(ScanCode::Home)},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::GameRig fresh;
        for (const std::string_view arrow : {keys::kUp, keys::kDown, keys::kLeft, keys::kRight}) {
            fresh.keyboard.type(arrow);
        }
        fresh.keyboard.idle(3);
        fresh.keyboard.type(c.key);
        fresh.keyboard.typeText("n\r");

        waitForNonArrowKey(fresh.keyboard);
        EXPECT_EQ(fresh.keyboard.polls(), 0);  // the wait blocks instead of polling
        EXPECT_EQ(askForNewGame(fresh.services), GameOverResult::EndProgram);

        // Had an arrow ended the wait, the rest would have reached the line as editing keys.
        EXPECT_EQ(trimmedRow(fresh.screen, 1), "Chces novou hru (A/N)n");
        EXPECT_EQ(fresh.keyboard.pending(), 0U);
    }
}

TEST_F(GameOverTest, InputEndingAfterArrowsStopsTheWait) {
    game.keyboard.type(keys::kUp);
    game.keyboard.idle(2);
    game.keyboard.type(keys::kLeft);

    // The exception is the way out when the input ends; without it the wait would have no key to
    // return on. Both arrows were read and dropped first.
    EXPECT_THROW(waitForNonArrowKey(game.keyboard), InputEnded);
    EXPECT_EQ(game.keyboard.pending(), 0U);
}

TEST_F(GameOverTest, OnlyTheFourLettersAnswerTheQuestion) {
    struct AnswerCase {
        std::vector<std::string> lines;  // typed in turn, each ended by Enter
        GameOverResult result;
    };
    // Blanks around a bare answer do not count, but inside quotes they do: the a with blanks on
    // both sides is accepted, the quoted one after a blank is refused. Words such as ano and ne
    // are refused although they begin with a right letter.
    const std::vector<AnswerCase> cases{
        {{"a"}, GameOverResult::NewGame},
        {{"A"}, GameOverResult::NewGame},
        {{"n"}, GameOverResult::EndProgram},
        {{"N"}, GameOverResult::EndProgram},
        {{"  a  "}, GameOverResult::NewGame},
        {{"", "ano", "\" a\"", "nn", "x", "N"}, GameOverResult::EndProgram},
        {{"ne", "a"}, GameOverResult::NewGame},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.lines.front() + " ... " + c.lines.back());
        fakes::GameRig fresh;
        for (const std::string& line : c.lines)
            fresh.keyboard.typeText(line + "\r");

        EXPECT_EQ(askForNewGame(fresh.services), c.result);

        // Had a line before the last been accepted, the keys of the lines after it would still be
        // pending.
        EXPECT_EQ(fresh.keyboard.pending(), 0U);
        // Each question is asked on a cleared screen: only the last one is left.
        std::string shown = "Chces novou hru (A/N)" + c.lines.back();
        // The row read back has no trailing blanks, so the expected text for the a with blanks
        // around it must lose its last two as well.
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(trimmedRow(fresh.screen, 1), shown);
        EXPECT_EQ(trimmedRow(fresh.screen, 2), "");
    }
}

// --- the error trap inside game over ---

// Game over within games: each game arms the trap anew, as startGame does.
class TrapInGameOverTest : public ::testing::Test {
protected:
    GameOverResult playGameOver(double score) {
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
    // One failure is scripted: the first read raises it, the trap puts the default in place of
    // Eva's record, and the second read finds 100000, above the score of 100.
    game.records.readFailures = {error::DeviceIo};
    std::optional<Screen> atWait;
    game.keyboard.onPoll([&] {
        if (!atWait) atWait = game.screen;
    });
    game.keyboard.typeText("xn\r");

    EXPECT_EQ(playGameOver(100.0), GameOverResult::EndProgram);

    EXPECT_EQ(game.trap.trapState(), TrapState::Fired);
    EXPECT_EQ(game.records.reads, 2);
    ASSERT_TRUE(atWait.has_value());
    EXPECT_EQ(trimmedRow(*atWait, 12, 40), "GAME OVER");
    EXPECT_EQ(trimmedRow(*atWait, 16, 30), "Dosavadni rekord drzi NIGHTJAR.");
    EXPECT_EQ(game.speaker.events, std::vector<std::string>{"C"});
}

TEST_F(TrapInGameOverTest, FailedWriteOfTheNewRecordAsksForTheNameAgain) {
    game.records.writeFailures = {error::DiskFull};
    game.records.record = RecordEntry{"Eva", 250.0};
    // Jan's write takes the single failure. The trap then stores 100000, which 200000 still beats,
    // so a second question takes Ola before x, n and Enter end the game.
    game.keyboard.typeText("Jan\rOla\rxn\r");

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

    // The score lies between the old record and the default, 250 < 1000 < 100000: it earns the
    // question for a name at first, but no longer once the recovery has stored the default.
    EXPECT_EQ(playGameOver(1000.0), GameOverResult::EndProgram);

    ASSERT_TRUE(atWait.has_value());
    EXPECT_EQ(trimmedRow(*atWait, 16, 30), "Dosavadni rekord drzi NIGHTJAR.");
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
    // Reads and writes use up their own lists, one failure a call. In the second case a read fires
    // the trap and the write of the default raises the error that escapes; in the third, Jan's
    // write fires it and the write of the default fails next.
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
    // Two reads a game, the failed one and the one after the recovery; in game 3 the second fails
    // as well.
    EXPECT_EQ(game.records.reads, 2 + 2 + 2);
}

}  // namespace
}  // namespace zep
