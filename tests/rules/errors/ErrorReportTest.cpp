/*
 * Plays the two early endings of the program, on an error and on a break, against a fake screen,
 * keyboard and speaker. A test sets up the screen and scripts the keys first, since the call under
 * test reads them before it returns, then passes console() to stopWithError or stopAfterBreak and
 * reads the outcome from the same fakes. The fixture's two callbacks add when the pause came and
 * which line was kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "errors/ErrorReport.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/ScriptedKeyboard.hpp"

namespace zep {
namespace {

// For a blank row find_last_not_of gives npos, npos + 1 wraps to 0 and the erase leaves an empty
// string, which the checks for empty rows compare with.
std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class ErrorReportTest : public ::testing::Test {
protected:
    ReportConsole console(bool interactive) {
        return ReportConsole{screen,
                             keyboard,
                             speaker,
                             interactive,
                             [this] {
                                 ++pauses;
                                 discardsBeforePause = keyboard.discards();
                             },
                             [this](std::string_view line) { kept.emplace_back(line); }};
    }

    std::vector<std::string> kept;  // what is said again after the screen has gone
    Screen screen;
    fakes::ScriptedKeyboard keyboard;
    fakes::RecordingSpeaker speaker;
    int pauses = 0;
    // -1 means that the pause never ran; a pause before any discard records 0 instead.
    long discardsBeforePause = -1;
};

TEST_F(ErrorReportTest, ReportsMessageAndPlaceThenAwaitsOneFreshKey) {
    screen.moveCursor(5, 10);
    screen.write("before");
    keyboard.typeText("qw");  // typed ahead: dropped
    keyboard.idle(1);
    keyboard.typeText("k");

    const int status = stopWithError(
        console(true), ProgramError(error::PathFileAccess, "writing the record file"));

    EXPECT_EQ(status, 0);
    EXPECT_EQ(trimmed(screen, 5), "         before");
    EXPECT_EQ(trimmed(screen, 6), "Path/File access error while writing the record file");
    EXPECT_EQ(trimmed(screen, 7), "");
    EXPECT_EQ(trimmed(screen, 8), "Hit any key to return to system");
    EXPECT_EQ(trimmed(screen, 9), "");  // the awaited key is not shown
    EXPECT_EQ(screen.cursorRow(), 9);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(pauses, 1);
    // The pause came before the typed-ahead keys were thrown away, so keys struck during the pause
    // are dropped as well.
    EXPECT_EQ(discardsBeforePause, 0);
    EXPECT_EQ(keyboard.waits(), 1);
    EXPECT_EQ(keyboard.pending(), 0U);
    EXPECT_EQ(speaker.events, std::vector<std::string>{"reset"});
    EXPECT_EQ(kept,
              std::vector<std::string>{"Path/File access error while writing the record file"});
}

TEST_F(ErrorReportTest, ScrollsAtTheBottomAndLeavesRow25Alone) {
    screen.moveCursor(25, 1);
    screen.write("row 25");
    keyboard.typeText("k");

    static_cast<void>(stopWithError(console(true), ProgramError(error::DiskFull, "")));

    // Four scrolls: one before the message is written on row 24, then three for the blank row, the
    // prompt and the row after the key, which lift it to row 21.
    EXPECT_EQ(trimmed(screen, 21), "Disk full");
    EXPECT_EQ(trimmed(screen, 22), "");
    EXPECT_EQ(trimmed(screen, 23), "Hit any key to return to system");
    EXPECT_EQ(trimmed(screen, 24), "");
    EXPECT_EQ(trimmed(screen, 25), "row 25");
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.scrollCount(), 4);
}

TEST_F(ErrorReportTest, RedirectedProgramDoesNotWait) {
    keyboard.typeText("k");

    const int status =
        stopWithError(console(false), ProgramError(error::FileNotFound, "reading the record file"));

    EXPECT_EQ(status, 0);
    EXPECT_EQ(trimmed(screen, 2), "File not found while reading the record file");
    for (int row = 3; row <= 25; ++row)
        EXPECT_EQ(trimmed(screen, row), "") << "row " << row;
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(keyboard.waits(), 0);
    EXPECT_EQ(keyboard.pending(), 1U);
    EXPECT_EQ(speaker.events, std::vector<std::string>{"reset"});
}

TEST_F(ErrorReportTest, InputEndingDuringTheWaitStillEnds) {
    // No key is scripted, so the wait meets the end of input; the cursor still goes on to row 5,
    // as after a key.
    EXPECT_EQ(stopWithError(console(true), ProgramError(error::DeviceIo, "")), 0);
    EXPECT_EQ(trimmed(screen, 4), "Hit any key to return to system");
    EXPECT_EQ(screen.cursorRow(), 5);
}

TEST_F(ErrorReportTest, BreakEndingPutsTheKeyPromptOnTheNextRow) {
    screen.moveCursor(17, 1);
    screen.write("Vloz sve jmeno Ja*Break*");
    keyboard.typeText("k");

    EXPECT_EQ(stopAfterBreak(console(true)), 0);

    EXPECT_EQ(trimmed(screen, 17), "Vloz sve jmeno Ja*Break*");
    // The prompt follows at once: unlike an error, a break puts no message and no blank row before
    // it.
    EXPECT_EQ(trimmed(screen, 18), "Hit any key to return to system");
    EXPECT_EQ(screen.cursorRow(), 19);
    EXPECT_EQ(keyboard.pending(), 0U);
    EXPECT_EQ(speaker.events, std::vector<std::string>{"reset"});
}

}  // namespace
}  // namespace zep
