// The game as a guest in a larger window full of the shell's text: while it runs nothing of
// that text shows, the field stands in the middle, framed; whichever way it ends, the shell's
// screen, its scroll-back and its cursor are back as they were.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;

constexpr int kColumns = 100;
constexpr int kRows = 30;
// The field's cells in the window: rows 3-27, columns 11-90; the frame around them.
constexpr int kTop = 2;
constexpr int kLeft = 10;
constexpr int kBottom = kTop + 26;
constexpr int kRight = kLeft + 81;

// What the shell showed when the game started: its screen, its cursor, its scroll-back.
struct ShellView {
    std::string text;
    std::pair<int, int> cursor;
    int history = 0;
};

// The frame's glyph at a cell outside the field, or a blank off the frame.
std::string frameGlyphAt(int row, int column) {
    if (row == kTop && column == kLeft) return "┌";
    if (row == kTop && column == kRight) return "┐";
    if (row == kBottom && column == kLeft) return "└";
    if (row == kBottom && column == kRight) return "┘";
    const bool rule = (row == kTop || row == kBottom) && column > kLeft && column < kRight;
    const bool side = (column == kLeft || column == kRight) && row > kTop && row < kBottom;
    if (rule) return "─";
    if (side) return "│";
    return " ";
}

// Whether every cell outside the field is a blank or the frame's, the frame whole.
::testing::AssertionResult framedWithNothingAround(const CapturedScreen& screen) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            if (row > kTop && row < kBottom && column > kLeft && column < kRight) continue;
            if (screen.at(row, column).glyph != frameGlyphAt(row, column)) {
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " shows '"
                       << screen.at(row, column).glyph << "'\n"
                       << screen.text();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class ShellScreenE2E : public TmuxTest {
protected:
    // A 100x30 pane whose shell has printed more than a screenful of wide lines and a prompt;
    // the game starts when the test says so, with a record that play cannot beat unless
    // `record` says otherwise.
    // An empty `record` keeps the file the test wrote itself.
    void startInAFullWindow(const std::string& prefix = "", bool jobControl = false,
                            const std::string& record = "Eva\r\n 1E+30 \r\n") {
        if (!record.empty()) std::ofstream(this->record(), std::ios::binary) << record;
        const std::string fifo = (directory_ / "go").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        TmuxOptions options;
        options.columns = kColumns;
        options.rows = kRows;
        options.jobControl = jobControl;
        options.environment = {{"HOME", directory_.string()}};
        // The shell's own word on a signal ("Terminated") would change its screen. tmux sets
        // its own TERM in the pane: the command says it again.
        options.command =
            "exec 2>/dev/null; export TERM=tmux-256color; i=10; while [ $i -lt 50 ]; do printf "
            "'shell line %d ' $i; "
            "printf 'Z%.0s' $(seq 81); echo; i=$((i+1)); done; echo 'prompt$ zep'; "
            "read go < " +
            fifo + "; " + prefix + gamePath();
        run(std::move(options));
        ASSERT_TRUE(tmux_->waitForText("prompt$ zep")) << tmux_->capture().text();
        before_ = view();
        EXPECT_EQ(before_.cursor, (std::pair{kRows, 1}));
        EXPECT_GT(before_.history, 0);
        tmux_->recordOutput((directory_ / "output").string());
        std::ofstream(fifo) << "\n";
        ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
    }

    [[nodiscard]] ShellView view() const {
        return {tmux_->capture().text(), tmux_->cursorPosition(), tmux_->historySize()};
    }

    // The shell's screen as before the start, cursor and scroll-back included.
    void expectTheShellsScreenBack() const {
        expectTerminalRestored(*tmux_);
        const ShellView after = view();
        EXPECT_EQ(after.text, before_.text);
        EXPECT_EQ(after.cursor, before_.cursor);
        EXPECT_EQ(after.history, before_.history);
    }

    // What the game wrote to the terminal from its start to its end.
    [[nodiscard]] std::string output() const { return readFile(directory_ / "output"); }

    void playUntilTheQuestion() const {
        const auto field = enterPlay(*tmux_);
        ASSERT_TRUE(field.has_value()) << tmux_->capture().text();
        EXPECT_TRUE(framedWithNothingAround(*field));
        walkTowardTheChaser(*tmux_, *field);
        ASSERT_TRUE(tmux_->waitForText("bodu.", seconds(60))) << tmux_->capture().text();
        tmux_->sendKeys({"x"});
        ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)")) << tmux_->capture().text();
    }

    ShellView before_;
};

TEST_F(ShellScreenE2E, TheFieldStandsFramedInTheMiddleAndNoAnswerGivesTheShellItsScreenBack) {
    startInAFullWindow();
    EXPECT_TRUE(tmux_->alternateScreen());
    const CapturedScreen title = tmux_->capture();
    EXPECT_TRUE(framedWithNothingAround(title));
    // The banner's rule at the field's row 4, columns 33-49.
    for (int column = 33; column <= 49; ++column)
        EXPECT_EQ(title.at(kTop + 4, kLeft + column).glyph, "-") << column << title.text();
    playUntilTheQuestion();
    EXPECT_TRUE(framedWithNothingAround(tmux_->capture()));
    tmux_->sendText("n");
    tmux_->sendKeys({"Enter"});
    ASSERT_EQ(tmux_->waitForExit(), 0);
    expectTheShellsScreenBack();
    // A clean end cuts no sequence. The answer's line input showed the cursor with a shape;
    // tmux does not say its own, so the terminal's default goes back, not terminfo's block.
    const std::string sent = output();
    EXPECT_EQ(sent.find('\x18'), std::string::npos);
    EXPECT_NE(sent.find("\x1b[3 q"), std::string::npos);  // the blinking underline
    EXPECT_TRUE(sent.ends_with("\x1b[0 q\x1b[?7h\x1b[?25h")) << sent.substr(sent.size() - 30);
    EXPECT_EQ(sent.find("\x1b[2 q"), std::string::npos);
}

class ShellScreenE2ESignal : public ShellScreenE2E,
                             public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ShellScreenE2ESignal, ASignalDuringPlayGivesTheShellItsScreenBack) {
    startInAFullWindow();
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    ASSERT_TRUE(tmux_->signalProgram(GetParam().signal));
    ASSERT_EQ(tmux_->waitForExit(), 128 + GetParam().signal);
    expectTheShellsScreenBack();
    // Play never showed the cursor: no shape goes back either.
    const std::string sent = output();
    for (const char* shape : {"\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q"})
        EXPECT_EQ(sent.find(shape), std::string::npos) << "a shape was sent";
}

INSTANTIATE_TEST_SUITE_P(FromOutside, ShellScreenE2ESignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Hup", SIGHUP},
                                           SignalCase{"Segv", SIGSEGV}),
                         [](const auto& test) { return std::string(test.param.name); });

// A stop hands the shell its screen while the game is stopped.
TEST_F(ShellScreenE2E, AStopShowsTheShellsScreen) {
    startInAFullWindow("", true);
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    ASSERT_TRUE(tmux_->signalProgram(SIGTSTP));
    ASSERT_EQ(tmux_->waitForExit(), 128 + SIGTSTP);  // the shell saw the job stop
    expectTheShellsScreenBack();
}

// Where nobody could continue a stop (no job control), the game pauses on its own screen
// instead; a key brings the field back, drawn whole, and its end still gives the shell its
// screen back.
TEST_F(ShellScreenE2E, APauseRedrawsTheFieldAndTheEndStillRestores) {
    startInAFullWindow();
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    ASSERT_TRUE(tmux_->signalProgram(SIGTSTP));
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen& screen) {
        return tmux_->alternateScreen() && screen.contains("Pauza - stiskni klavesu") &&
               !screen.find("☺");
    })) << tmux_->capture().text();
    tmux_->sendKeys({"Up"});
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen& screen) {
        return tmux_->alternateScreen() && screen.find("☺").has_value() &&
               framedWithNothingAround(screen);
    })) << tmux_->capture().text();
    ASSERT_TRUE(tmux_->signalProgram(SIGTERM));
    ASSERT_EQ(tmux_->waitForExit(), 128 + SIGTERM);
    expectTheShellsScreenBack();
}

// The error report's reason is written again on the shell's screen, after the prompt.
TEST_F(ShellScreenE2E, TheErrorReportsMessageStandsOnTheShellsScreen) {
    // A record that cannot be replaced: the new one's write fails. Root may write any file, so
    // the game runs as an unprivileged user then.
    std::string prefix;
    if (geteuid() == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        if (std::system((prefix + "test -x " + gamePath() + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "an unprivileged user cannot run " << gamePath();
        }
        ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
    }
    std::ofstream(record(), std::ios::binary) << "Eva\r\n 1 \r\n";
    ASSERT_EQ(chmod(record().c_str(), 0444), 0);
    startInAFullWindow(prefix, false, "");
    const auto field = enterPlay(*tmux_);
    ASSERT_TRUE(field.has_value()) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, *field);
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno", seconds(60))) << tmux_->capture().text();
    tmux_->sendText("Jan");
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    // The shell's lines moved up by the lines of the message, which ends in a line break.
    const CapturedScreen after = tmux_->capture();
    const CapturedScreen shell = CapturedScreen::parse(before_.text);
    int message = 0;
    for (int row = 1; row <= kRows && message == 0; ++row) {
        if (after.rowText(row).starts_with("Path/File access error while ")) message = row;
    }
    ASSERT_GT(message, kRows - 4) << after.text();
    const int shift = kRows - message;
    for (int row = 1; row < message; ++row)
        EXPECT_EQ(after.rowText(row), shell.rowText(row + shift)) << row;
    EXPECT_EQ(tmux_->cursorPosition(), (std::pair{kRows, 1}));
    EXPECT_FALSE(tmux_->alternateScreen());
}

// A terminal without an alternate screen (the Linux console's entry has none) keeps the field
// on the shell's screen: at the end, and at a stop, the cursor goes to the window's bottom row,
// below the field and its frame, where the shell's word and prompt then come.
TEST_F(ShellScreenE2E, WithoutAnAlternateScreenTheEndLeavesThePromptBelowTheField) {
    startInAFullWindow("TERM=linux ");
    EXPECT_FALSE(tmux_->alternateScreen());
    playUntilTheQuestion();
    tmux_->sendText("n");
    tmux_->sendKeys({"Enter"});
    ASSERT_EQ(tmux_->waitForExit(), 0);
    expectTerminalRestored(*tmux_);
    EXPECT_EQ(tmux_->cursorPosition(), (std::pair{kRows, 1}));
    const CapturedScreen after = tmux_->capture();
    EXPECT_TRUE(after.contains("Chces novou hru (A/N)n")) << after.text();
    EXPECT_EQ(after.rowText(kRows).find_first_not_of(' '), std::string::npos) << after.text();
}

TEST_F(ShellScreenE2E, WithoutAnAlternateScreenAStopLeavesTheShellsLineBelowTheField) {
    startInAFullWindow("TERM=linux ", true);
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    ASSERT_TRUE(tmux_->signalProgram(SIGTSTP));
    ASSERT_EQ(tmux_->waitForExit(), 128 + SIGTSTP);  // the shell saw the job stop
    expectTerminalRestored(*tmux_);
    EXPECT_EQ(tmux_->cursorPosition(), (std::pair{kRows, 1}));
    EXPECT_TRUE(tmux_->capture().find("☺").has_value()) << tmux_->capture().text();
}

}  // namespace
}  // namespace zep::e2e
