// Ctrl+L repaints the whole screen, as in other full-screen programs, wherever the game waits or
// plays: what another program wrote over the window (a message of write or wall, a background
// job's output) is one key away from gone. In the line editor it stays the key that beeps (see
// KeysE2ETest).

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;

// Another program's message, at a row of its own, in colours of its own; on the way it moves the
// terminal's cursor and changes its attributes behind the game's back.
constexpr int kScribbleRow = 22;
constexpr const char* kScribble =
    "\x1b[22;3H\x1b[1;7mMessage from root@host on pts/7 at 12:00 ...\x1b[0m";

bool rowHasLetters(const CapturedScreen& screen, int row) {
    for (const char c : screen.rowText(row)) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) return true;
    }
    return false;
}

class RedrawKeyE2E : public TmuxTest {
protected:
    // Writes over the window from outside, as another program would, waits until it shows, and
    // presses Ctrl+L: the message goes, and the screen still shows what `shown` expects, so the
    // key went to the redraw and to nothing else.
    void scribbleAndRedraw(const char* where,
                           const std::function<bool(const CapturedScreen&)>& shown) const {
        SCOPED_TRACE(where);
        std::ofstream(tmux_->paneTty()) << kScribble << std::flush;
        ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
            return screen.contains("Message from root");
        })) << tmux_->capture().text();
        tmux_->sendKeys({"C-l"});
        EXPECT_TRUE(tmux_->waitFor([&](const CapturedScreen& screen) {
            return !rowHasLetters(screen, kScribbleRow) && shown(screen);
        })) << tmux_->capture().text();
    }
};

TEST_F(RedrawKeyE2E, CtrlLRepaintsWhatAnotherProgramWroteWhereverTheGamePlaysOrWaits) {
    std::ofstream(record(), std::ios::binary) << "Big\r\n 9999999 \r\n";
    run(gamePath() + " -s");
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
    scribbleAndRedraw(
        "the title", [](const CapturedScreen& screen) { return screen.contains("ZEP verze 4.0"); });

    // A chaser four steps away leaves more than a second of play.
    ASSERT_TRUE(enterPlayWithTheChaserAway(*tmux_, 4));
    // The field holds no letters: the message has gone when none is left on its row.
    scribbleAndRedraw("play", [](const CapturedScreen& screen) {
        return screen.find("☺") && !screen.contains("GAME OVER");
    });

    walkTowardTheChaser(*tmux_, tmux_->capture());
    ASSERT_TRUE(tmux_->waitForText("Ma 9999999 bodu.", seconds(60))) << tmux_->capture().text();
    scribbleAndRedraw("the key wait after game over", [](const CapturedScreen& screen) {
        return screen.contains("Ma 9999999 bodu.");
    });

    tmux_->sendKeys({"x"});
    ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)")) << tmux_->capture().text();
    tmux_->sendKeys({"C-c"});
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    // Keys typed in the report's short pause are dropped: Ctrl+L is sent until one redraws.
    std::ofstream(tmux_->paneTty()) << kScribble << std::flush;
    ASSERT_TRUE(tmux_->waitFor(
        [](const CapturedScreen& screen) { return screen.contains("Message from root"); }));
    EXPECT_TRUE(tmux_->waitFor(
        [&](const CapturedScreen& screen) {
            if (rowHasLetters(screen, kScribbleRow)) {
                tmux_->sendKeys({"C-l"});
                return false;
            }
            return screen.contains("Hit any key to return to system");
        },
        seconds(10)))
        << tmux_->capture().text();
    // Had Ctrl+L been the key that ends the program, this message would stay on the shell's
    // screen.
    scribbleAndRedraw("the report's key wait", [](const CapturedScreen& screen) {
        return screen.contains("Hit any key to return to system");
    });
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    expectTerminalRestored(*tmux_);
}

}  // namespace
}  // namespace zep::e2e
