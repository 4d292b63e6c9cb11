// The built game's hold on a real terminal (tmux): every ending from outside gives the terminal
// back, closed standard descriptors end the game by themselves, a resize is seen while the
// program waits for a key, and a locale without UTF-8 gets 7-bit stand-ins.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

class TerminalE2E : public TmuxTest {
protected:
    // Past the title and the calibration, to the drawn playfield (the chaser is drawn last).
    void startPlaying() {
        run(gamePath());
        ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
        ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    }

    // Shrinks the terminal below 80x24, types a key while the message shows, and enlarges it
    // again: the whole picture, with `text` in it, comes back.
    void shrinkTypeBlindAndEnlarge(const std::string& text) const {
        tmux_->resize(60, 20);
        ASSERT_TRUE(tmux_->waitForText("needs a terminal of at least 80 columns"))
            << tmux_->capture().text();
        tmux_->sendKeys({"x"});
        tmux_->resize(80, 25);
        ASSERT_TRUE(tmux_->waitFor([&text](const CapturedScreen& screen) {
            return screen.contains(text) && !screen.contains("needs a terminal");
        })) << tmux_->capture().text();
    }
};

class TerminalE2ESignal : public TerminalE2E, public ::testing::WithParamInterface<SignalCase> {};

// The whole table of ending signals runs against the screen demo (DisplayE2ETest.cpp); during
// play the game's own two: the usual request to end, and the output's reader gone.
TEST_P(TerminalE2ESignal, DuringPlayRestoresTheTerminalAndDiesOfTheSignal) {
    startPlaying();
    ASSERT_TRUE(tmux_->signalProgram(GetParam().signal));
    ASSERT_EQ(tmux_->waitForExit(), 128 + GetParam().signal);
    expectTerminalRestored(*tmux_);
}

INSTANTIATE_TEST_SUITE_P(DuringPlay, TerminalE2ESignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM},
                                           SignalCase{"Pipe", SIGPIPE}),
                         [](const auto& test) { return std::string(test.param.name); });

// The reader of the game's output goes away: the next frame ends the game by SIGPIPE, and the
// terminal it reads its keys from is given back too.
TEST_F(TerminalE2E, AClosedOutputPipeLeavesTheTerminalCooked) {
    run(gamePath() + " | head -c 100");
    // The title alone may already overflow the 100 bytes; otherwise the next frame does.
    tmux_->sendKeys({"x"});
    ASSERT_TRUE(tmux_->waitForExit(seconds(10)).has_value());
    expectTerminalRestored(*tmux_);
}

// Nobody takes the terminal's output (flow stopped): SIGTERM still ends the game, with cooked
// mode back even though the restore bytes cannot be written.
TEST_F(TerminalE2E, SigtermEndsAGameWhoseOutputIsBlocked) {
    // The shell's own word on the signal would block on the stopped terminal too.
    run("exec 2>/dev/null; " + gamePath());
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
    const int tty = open(tmux_->paneTty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    ASSERT_EQ(tcflow(tty, TCOOFF), 0);  // NOLINT(concurrency-mt-unsafe): one thread
    tmux_->sendKeys({"x"});             // the game's next frame blocks in write()
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) { return tmux_->programPid() > 0; }));
    ASSERT_TRUE(tmux_->signalProgram(SIGTERM));
    const auto status = tmux_->waitForExit(seconds(5));
    tcflow(tty, TCOON);  // NOLINT(concurrency-mt-unsafe): one thread
    close(tty);
    ASSERT_EQ(status, 128 + SIGTERM);
    expectCookedMode(*tmux_);
}

// A closed input is an ended input: the game stops at the title and writes no record, and with
// its output closed as well it does not read its own frames as keys.
TEST_F(TerminalE2E, ClosedStandardDescriptorsEndTheGameByItself) {
    for (const char* redirection : {" <&-", " <&- >&-"}) {
        run(gamePath() + redirection);
        EXPECT_EQ(tmux_->waitForExit(seconds(10)), 0) << redirection;
        EXPECT_FALSE(fs::exists(directory_ / "rekord.dat")) << redirection;
        tmux_.reset();
    }
}

// While the program waits for a key, a resize is seen: too small, a message and the keys typed
// meanwhile dropped; large again, the whole picture.
TEST_F(TerminalE2E, AWaitForAKeyShowsTheResizeAndDropsKeysTypedBlind) {
    run(demoPath());
    ASSERT_TRUE(tmux_->waitForText("press q to quit")) << tmux_->capture().text();
    tmux_->resize(60, 20);
    ASSERT_TRUE(tmux_->waitForText("needs a terminal of at least 80 columns"))
        << tmux_->capture().text();
    tmux_->sendKeys({"q"});
    tmux_->resize(80, 25);
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
        return screen.contains("press q to quit") && !screen.contains("needs a terminal");
    })) << tmux_->capture().text();
    EXPECT_EQ(tmux_->capture().at(3, 2).glyph, "☺");
    EXPECT_FALSE(tmux_->exitStatus().has_value()) << "a key typed blind ended the program";
    tmux_->sendKeys({"q"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
}

// The title and the game-over wait block until a key comes; a resize there is seen all the
// same, and the key typed while the message showed is dropped (it would end the wait).
TEST_F(TerminalE2E, TheTitleAndTheGameOverWaitShowAResize) {
    std::ofstream(directory_ / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";
    run(gamePath());
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
    shrinkTypeBlindAndEnlarge("| ZEP verze 4.0 |");
    EXPECT_EQ(tmux_->capture().rowText(4).substr(32, 17), "-----------------");

    const auto field = enterPlay(*tmux_);
    ASSERT_TRUE(field.has_value()) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, *field);
    ASSERT_TRUE(tmux_->waitForText("bodu.", seconds(60))) << tmux_->capture().text();
    shrinkTypeBlindAndEnlarge("Dosavadni rekord drzi Eva.");
    const CapturedScreen screen = tmux_->capture();
    EXPECT_TRUE(screen.contains("GAME OVER"));
    EXPECT_FALSE(screen.contains("Chces novou hru")) << screen.text();
}

TEST_F(TerminalE2E, TheCLocaleGetsSevenBitStandIns) {
    run(demoPath(), {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_TRUE(tmux_->waitForText("press q to quit")) << tmux_->capture().text();
    const CapturedScreen screen = tmux_->capture();
    // Row 3 holds codes 0-15, row 4 codes 16-31.
    EXPECT_EQ(screen.at(3, 2).glyph, "X");
    EXPECT_EQ(screen.at(3, 3).glyph, "@");
    EXPECT_EQ(screen.at(3, 4).glyph, "*");
    EXPECT_EQ(screen.at(4, 4).glyph, "!");
    EXPECT_EQ(screen.at(11, 3).glyph, "e");
    tmux_->sendKeys({"q"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
}

}  // namespace
}  // namespace zep::e2e
