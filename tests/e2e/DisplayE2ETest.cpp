#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::milliseconds;

class DisplayE2E : public ::testing::Test {
protected:
    void SetUp() override { start(false); }

    // `prefix` goes before the program's command, e.g. a TERM of the test's choice (tmux sets
    // its own in the pane).
    void start(bool jobControl, const std::string& prefix = "") {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        TmuxOptions options;
        options.command = prefix + demoPath();
        options.jobControl = jobControl;
        tmux_ = std::make_unique<TmuxSession>(options);
        ASSERT_TRUE(tmux_->waitForText("press q to quit")) << tmux_->capture().text();
    }

    std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(DisplayE2E, ShowsCodePageGlyphsAsUnicode) {
    const CapturedScreen screen = tmux_->capture();
    // Row 3 holds codes 0-15, row 10 codes 112-127, row 11 codes 128-143, row 15 codes 192-207.
    EXPECT_EQ(screen.at(3, 2).glyph, "☺");
    EXPECT_EQ(screen.at(3, 3).glyph, "☻");
    EXPECT_EQ(screen.at(3, 4).glyph, "♥");
    EXPECT_EQ(screen.at(4, 4).glyph, "‼");
    EXPECT_EQ(screen.at(10, 16).glyph, "⌂");
    EXPECT_EQ(screen.at(11, 3).glyph, "é");
    EXPECT_EQ(screen.at(15, 10).glyph, "╔");
    EXPECT_EQ(screen.at(15, 14).glyph, "═");
    EXPECT_EQ(screen.rowText(1).substr(0, 15), "zep screen demo");  // nothing scrolled
    EXPECT_EQ(screen.at(25, 80).glyph, "♥");
}

TEST_F(DisplayE2E, MapsThePaletteOntoTheTerminalsColours) {
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(screen.at(3, 20).foreground, 34);  // blue
    EXPECT_EQ(screen.at(4, 20).foreground, 31);  // red
    EXPECT_EQ(screen.at(5, 20).foreground, 93);  // yellow, the bright brown
    EXPECT_EQ(screen.at(6, 20).foreground, 94);  // light blue
    EXPECT_EQ(screen.at(7, 20).foreground, 97);  // white
    EXPECT_EQ(screen.at(7, 20).background, 44);  // on blue
    EXPECT_FALSE(screen.at(3, 20).blink);

    const CapturedCell& hazard = screen.at(8, 20);
    EXPECT_EQ(hazard.glyph, "‼");
    EXPECT_TRUE(hazard.blink);
    EXPECT_EQ(hazard.foreground, 31);
}

// Of the signal keys only the suspend character is left (isig): Ctrl+C and Ctrl+\ are keys.
TEST_F(DisplayE2E, RunsInRawModeWithTheCursorHidden) {
    for (const char* setting :
         {"-icanon", "-echo", "isig", "noflsh", "-iexten", "-ixon", "-icrnl"}) {
        EXPECT_TRUE(tmux_->hasSetting(setting)) << setting;
    }
    const std::vector<std::string> settings = tmux_->terminalSettings();
    const auto valueOf = [&settings](std::string_view name) {
        const auto at = std::find(settings.begin(), settings.end(), name);
        return settings.end() - at > 2 ? at[2] : std::string();
    };
    EXPECT_EQ(valueOf("intr"), "<undef>");
    EXPECT_EQ(valueOf("quit"), "<undef>");
    EXPECT_EQ(valueOf("susp"), "^Z");
    EXPECT_FALSE(tmux_->cursorVisible());
    EXPECT_TRUE(tmux_->alternateScreen());
}

TEST_F(DisplayE2E, ShowsTheCursorWhereTheScreenHasIt) {
    tmux_->sendKeys({"c"});
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) { return tmux_->cursorVisible(); }));
    EXPECT_EQ(tmux_->cursorPosition(), (std::pair{12, 40}));
    tmux_->sendKeys({"h"});
    EXPECT_TRUE(tmux_->waitFor([this](const CapturedScreen&) { return !tmux_->cursorVisible(); }));
}

// A terminal without an alternate screen (no "smcup" in its entry) keeps the program's last
// picture on the shell's screen.
TEST_F(DisplayE2E, WithoutAnAlternateScreenTheNormalEndLeavesTheLastScreen) {
    tmux_.reset();
    start(false, "TERM=vt220 ");
    EXPECT_FALSE(tmux_->alternateScreen());
    tmux_->sendKeys({"q"});
    ASSERT_EQ(tmux_->waitForExit(), 0);
    expectTerminalRestored(*tmux_);
    // The last text ended in the pending-wrap column of row 25, so the prompt goes to the
    // start of the row below: the screen scrolls up by one row, and only by one.
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(screen.rowText(24).substr(0, 15), "press q to quit") << screen.text();
    EXPECT_EQ(screen.rowText(25).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(tmux_->cursorPosition(), (std::pair{25, 1}));
}

class DisplayE2ESignal : public DisplayE2E, public ::testing::WithParamInterface<SignalCase> {};

// Every signal whose default action ends the program, the ones the program itself may raise
// included: the handler is the program's own, whatever it runs.
TEST_P(DisplayE2ESignal, RestoresTheTerminalAndDiesOfTheSignal) {
    ASSERT_TRUE(tmux_->signalProgram(GetParam().signal));
    ASSERT_EQ(tmux_->waitForExit(), 128 + GetParam().signal);
    expectTerminalRestored(*tmux_);
    EXPECT_FALSE(tmux_->capture().contains("press q to quit")) << "the shell's screen is back";
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, DisplayE2ESignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Hup", SIGHUP},
                                           SignalCase{"Int", SIGINT}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"Segv", SIGSEGV}, SignalCase{"Abrt", SIGABRT},
                                           SignalCase{"Pipe", SIGPIPE}, SignalCase{"Usr1", SIGUSR1},
                                           SignalCase{"Usr2", SIGUSR2}, SignalCase{"Alrm", SIGALRM},
                                           SignalCase{"Vtalrm", SIGVTALRM},
                                           SignalCase{"Prof", SIGPROF}, SignalCase{"Xcpu", SIGXCPU},
                                           SignalCase{"Sys", SIGSYS}, SignalCase{"Trap", SIGTRAP},
                                           SignalCase{"Pwr", SIGPWR},
                                           SignalCase{"Stkflt", SIGSTKFLT}),
                         [](const auto& test) { return std::string(test.param.name); });

class DisplayE2EJobControl : public DisplayE2E {
protected:
    void SetUp() override { start(true); }
};

TEST_F(DisplayE2EJobControl, StopSignalRestoresTheTerminalBeforeStopping) {
    ASSERT_TRUE(tmux_->signalProgram(SIGTSTP));
    ASSERT_EQ(tmux_->waitForExit(), 128 + SIGTSTP);  // the shell saw the job stop
    expectTerminalRestored(*tmux_);
    EXPECT_FALSE(tmux_->capture().contains("press q to quit")) << "the shell's screen is back";
}

TEST_F(DisplayE2E, SuspensionHandsTheTerminalBackAndResumingTakesItAgain) {
    ASSERT_TRUE(tmux_->signalProgram(SIGTSTP));
    // In a pane without job control nobody could continue a stop, so none is taken: the
    // program keeps its modes and its screen, also after a SIGCONT.
    ASSERT_TRUE(tmux_->signalProgram(SIGCONT));
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen& screen) {
        return screen.contains("press q to quit") && tmux_->hasSetting("-icanon");
    }));
    EXPECT_FALSE(tmux_->cursorVisible());
    tmux_->sendKeys({"q"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
}

TEST_F(DisplayE2E, TooSmallTerminalShowsAMessageUntilEnlarged) {
    tmux_->resize(60, 20);
    ASSERT_TRUE(tmux_->waitForText("needs a terminal of at least 80 columns"))
        << tmux_->capture().text();
    // The terminal wraps the message; joined up again it reads whole.
    std::string joined = tmux_->capture().text();
    std::erase(joined, '\n');
    EXPECT_NE(joined.find("(this one is 60 x 20). Please enlarge it."), std::string::npos)
        << joined;

    tmux_->resize(80, 25);
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
        return screen.contains("press q to quit") && !screen.contains("needs a terminal");
    })) << tmux_->capture().text();
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(screen.at(3, 2).glyph, "☺");
    EXPECT_TRUE(screen.at(8, 20).blink);

    tmux_->sendKeys({"q"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
}

// A window larger than the field, in a terminal whose entry erases in the background colour
// (xterm, the Linux console: the field's rows are erased) or does not (tmux, screen: they are
// painted), the field reaching the window's right edge or not, framed or not.
struct WindowCase {
    const char* name;
    const char* term;
    int columns;
    int rows;
    friend void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }
};

class DisplayE2EWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }

    [[nodiscard]] static std::unique_ptr<TmuxSession> startDemo(const char* term, int columns,
                                                                int rows) {
        TmuxOptions options;
        options.command = std::string("TERM=") + term + " " + demoPath();
        options.columns = columns;
        options.rows = rows;
        return std::make_unique<TmuxSession>(options);
    }
};

// How many cells of a row the capture holds: tmux leaves out the erased blanks at its end.
int capturedColumns(const CapturedScreen& screen, int row) {
    const std::string text = screen.rowText(row);
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// What a window of the given size shows at a cell: the field of `reference` (the program's
// 80x25 window) in its middle, framed where the frame fits, and blanks in the terminal's own
// colours around it.
CapturedCell expectedCell(const CapturedScreen& reference, int columns, int rows, int row,
                          int column) {
    const int top = (rows - 25) / 2;
    const int left = (columns - 80) / 2;
    const int bottom = top + 26;
    const int right = left + 81;
    const bool framed = columns >= 82 && rows >= 27;
    if (row > top && row < bottom && column > left && column < right) {
        return reference.at(row - top, column - left);
    }
    CapturedCell cell;
    if (!framed) return cell;
    const bool rule = (row == top || row == bottom) && column >= left && column <= right;
    const bool side = (column == left || column == right) && row > top && row < bottom;
    if (rule && column == left) {
        cell.glyph = row == top ? "┌" : "└";
    } else if (rule && column == right) {
        cell.glyph = row == top ? "┐" : "┘";
    } else if (rule) {
        cell.glyph = "─";
    } else if (side) {
        cell.glyph = "│";
    }
    return cell;
}

// Whether `shown` is the window `expectedCell` describes. A blank shows only its background,
// so its foreground is not compared, and a blank the capture left out has no colours to compare.
::testing::AssertionResult showsFramedField(const CapturedScreen& shown,
                                            const CapturedScreen& reference, int columns,
                                            int rows) {
    for (int row = 1; row <= rows; ++row) {
        const int captured = capturedColumns(shown, row);
        for (int column = 1; column <= columns; ++column) {
            const CapturedCell& cell = shown.at(row, column);
            const CapturedCell expected = expectedCell(reference, columns, rows, row, column);
            const bool blank = expected.glyph == " ";
            if (blank && column > captured) continue;
            if (cell.glyph == expected.glyph && cell.background == expected.background &&
                (blank ||
                 (cell.foreground == expected.foreground && cell.blink == expected.blink))) {
                continue;
            }
            return ::testing::AssertionFailure()
                   << "cell " << row << "," << column << " shows '" << cell.glyph << "' "
                   << cell.foreground << "/" << cell.background << ", not '" << expected.glyph
                   << "' " << expected.foreground << "/" << expected.background << "\n"
                   << shown.text();
        }
    }
    return ::testing::AssertionSuccess();
}

// The first screen in the larger window, and the repaint after a resize to it from 80x25. The
// reference is the 80x25 window of a terminal that has every cell painted: tmux captures no
// erased blank past a line's last written cell, and reads it as one in its default colours.
TEST_P(DisplayE2EWindow, ShowsTheFieldAsAt80x25FramedInTheMiddleOfABlankWindow) {
    const WindowCase& c = GetParam();
    const auto painted = startDemo("tmux-256color", 80, 25);
    ASSERT_TRUE(painted->waitForText("press q to quit")) << painted->capture().text();
    const CapturedScreen reference = painted->capture();
    const auto small = startDemo(c.term, 80, 25);
    ASSERT_TRUE(small->waitForText("press q to quit")) << small->capture().text();
    const auto large = startDemo(c.term, c.columns, c.rows);
    ASSERT_TRUE(large->waitForText("press q to quit")) << large->capture().text();
    EXPECT_TRUE(large->waitFor([&](const CapturedScreen& screen) {
        return static_cast<bool>(showsFramedField(screen, reference, c.columns, c.rows));
    })) << showsFramedField(large->capture(), reference, c.columns, c.rows).message();

    small->resize(c.columns, c.rows);
    EXPECT_TRUE(small->waitFor([&](const CapturedScreen& screen) {
        return static_cast<bool>(showsFramedField(screen, reference, c.columns, c.rows));
    })) << showsFramedField(small->capture(), reference, c.columns, c.rows).message();
}

INSTANTIATE_TEST_SUITE_P(Terminals, DisplayE2EWindow,
                         ::testing::Values(WindowCase{"Tmux120x40", "tmux-256color", 120, 40},
                                           WindowCase{"Xterm120x40", "xterm-256color", 120, 40},
                                           WindowCase{"Screen120x40", "screen", 120, 40},
                                           WindowCase{"Linux120x40", "linux", 120, 40},
                                           WindowCase{"Xterm82x27", "xterm-256color", 82, 27},
                                           WindowCase{"Linux81x26", "linux", 81, 26},
                                           WindowCase{"Xterm80x30", "xterm-256color", 80, 30}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zep::e2e
