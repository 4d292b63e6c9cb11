// The terminal's suspend character (Ctrl+Z) stops the game as it stops any program of an
// interactive shell, wherever the game stands: the shell's screen is back while it is stopped,
// and after `fg` the game is drawn again and goes on where it was.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;

constexpr const char* kUnbeatable = "Eva\r\n 1 \r\n";

std::string singleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The game runs as a job of an interactive shell in the pane, with the shell's job control.
class SuspendKeyE2E : public TmuxTest {
protected:
    void SetUp() override {
        TmuxTest::SetUp();
        if (IsSkipped()) return;
        startInShell();
    }

    [[nodiscard]] virtual std::string shell() const { return "bash --norc --noprofile -i"; }

    void startInShell() {
        std::ofstream(record(), std::ios::binary) << kUnbeatable;
        TmuxOptions options;
        options.command = shell();
        options.environment = {
            {"PS1", "shell$ "}, {"HOME", directory_.string()}, {"HISTFILE", "/dev/null"}};
        run(options);
        ASSERT_TRUE(tmux_->waitForText("shell$")) << tmux_->capture().text();
        // exec keeps the pid that the shell's child wrote down.
        tmux_->sendText("sh -c 'echo $$ > zep.pid && exec \"$0\" -s' " + singleQuoted(gamePath()));
        tmux_->sendKeys({"Enter"});
        ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
        std::ifstream(directory_ / "zep.pid") >> pid_;
        ASSERT_GT(pid_, 0);
    }

    // The game's process state as ps shows it ('T' stopped), or nothing once it has gone.
    [[nodiscard]] std::optional<char> gameState() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return std::nullopt;
        const auto end = line.rfind(") ");
        if (end == std::string::npos || end + 2 >= line.size()) return std::nullopt;
        return line[end + 2];
    }

    bool gameStateBecomes(const std::function<bool(std::optional<char>)>& wanted,
                          std::chrono::milliseconds timeout = seconds(5)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!wanted(gameState())) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Ctrl+Z: the game stops and the shell's screen is back, with the shell's word that the job
    // stopped; the shell's screen is then cleared (readline's Ctrl+L) for the next stop. After
    // `fg` the game draws what `shown` expects on its own screen again.
    void stopAndGoOn(const char* where,
                     const std::function<bool(const CapturedScreen&)>& shown) const {
        SCOPED_TRACE(where);
        tmux_->sendKeys({"C-z"});
        ASSERT_TRUE(gameStateBecomes([](std::optional<char> state) { return state == 'T'; }))
            << "state " << gameState().value_or('-') << "\n"
            << tmux_->capture().text();
        ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen& screen) {
            return !tmux_->alternateScreen() && screen.contains("Stopped") &&
                   screen.contains("shell$");
        })) << tmux_->capture().text();
        EXPECT_TRUE(tmux_->cursorVisible());
        tmux_->sendKeys({"C-l"});
        ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
            return !screen.contains("Stopped");
        })) << tmux_->capture().text();

        tmux_->sendText("fg");
        tmux_->sendKeys({"Enter"});
        EXPECT_TRUE(tmux_->waitFor([&](const CapturedScreen& screen) {
            return tmux_->alternateScreen() && shown(screen);
        })) << tmux_->capture().text();
        EXPECT_TRUE(gameStateBecomes([](std::optional<char> state) { return state != 'T'; }));
    }

    // The name prompt's line, trailing blanks left out.
    [[nodiscard]] std::string typedName() const {
        std::string line = tmux_->capture().rowText(17);
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }

    // A command typed at the shell, ended by a line feed: after a stop or a kill that the game
    // could not answer the terminal is still raw, so Enter's carriage return ends no line.
    void typeAtTheShell(const std::string& command) const { tmux_->sendBytes(command + "\n"); }

    // The shell reads and runs a command: its output shows. It starts from column 1, since the
    // game left autowrap off and the cursor anywhere.
    [[nodiscard]] bool shellAnswers() const {
        typeAtTheShell("printf '\\rzz%s\\r\\n' $((6*7))");
        return tmux_->waitForText("zz42");
    }

    int pid_ = 0;
};

// Keys typed in the same burst as Ctrl+Z are the game's, not the shell's: after `fg` they are
// in the name, in order.
TEST_F(SuspendKeyE2E, KeysTypedWithCtrlZAreHandledAfterFg) {
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, tmux_->capture());
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno", seconds(60))) << tmux_->capture().text();
    tmux_->sendBytes(std::string(120, '\x7f'));
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) {
        return typedName() == "Vloz sve jmeno";
    })) << tmux_->capture().text();
    tmux_->sendBytes("abc\x1a");
    ASSERT_TRUE(gameStateBecomes([](std::optional<char> state) { return state == 'T'; }));
    ASSERT_TRUE(tmux_->waitForText("Stopped")) << tmux_->capture().text();
    tmux_->sendText("fg");
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) {
        return typedName() == "Vloz sve jmeno abc";
    })) << tmux_->capture().text();
    tmux_->sendText("d");
    tmux_->sendKeys({"Enter"});
    EXPECT_TRUE(tmux_->waitFor([this](const CapturedScreen&) {
        return readFile(record()).rfind("abcd\r\n", 0) == 0;
    })) << readFile(record());
}

// Started by the terminal itself (here tmux, through a shell without job control), nobody
// could continue a stop: Ctrl+Z pauses. The field hides behind a notice; any key brings it back
// whole, without moving the player, and the chaser goes on from where it was, not from where
// the time of the pause would have taken it.
class SuspendKeyE2EWithoutJobControl : public TmuxTest {};

TEST_F(SuspendKeyE2EWithoutJobControl, CtrlZPausesAndAKeyGoesOnAsIfNoTimeHadPassed) {
    std::ofstream(record(), std::ios::binary) << kUnbeatable;
    run(gamePath() + " -s", {{"HOME", directory_.string()}});
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
    ASSERT_TRUE(enterPlayWithTheChaserAway(*tmux_, 12));
    const CapturedScreen before = tmux_->capture();
    tmux_->sendKeys({"C-z"});
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
        return screen.contains("Pauza - stiskni klavesu") && !screen.find("☺") && !screen.find("☻");
    })) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->alternateScreen());
    // Two seconds of pause: nearly six steps of the first wave's chaser, had the time counted.
    std::this_thread::sleep_for(seconds(2));
    tmux_->sendKeys({"Up"});
    std::optional<CapturedScreen> after;
    ASSERT_TRUE(tmux_->waitFor([&after](const CapturedScreen& screen) {
        if (!screen.find("☺") || !screen.find("☻")) return false;
        after = screen;
        return true;
    })) << tmux_->capture().text();
    EXPECT_FALSE(after->contains("Pauza"));
    EXPECT_EQ(after->find("☻"), before.find("☻"))
        << "the key that ended the pause moved the player";
    // One step may have come between the capture and the pause, one since its end.
    EXPECT_LE(stepsBetween(*after->find("☺"), *before.find("☺")), 2)
        << before.text() << after->text();
    // The game goes on: the chaser keeps stepping.
    EXPECT_TRUE(tmux_->waitFor([&after](const CapturedScreen& screen) {
        return screen.find("☺") && screen.find("☺") != after->find("☺");
    })) << tmux_->capture().text();
}

// A stop or a kill that no handler sees leaves the terminal raw. The shell that gets the
// terminal back must wait for keys there, not read an end of file and exit (the stopped game
// would go with its session).
class SuspendKeyE2EShell : public SuspendKeyE2E, public ::testing::WithParamInterface<const char*> {
protected:
    [[nodiscard]] std::string shell() const override { return GetParam(); }
};

TEST_P(SuspendKeyE2EShell, TheShellOutlivesAStopAndAKillOfTheGameFromOutside) {
    ASSERT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
    ASSERT_EQ(kill(pid_, SIGSTOP), 0);
    ASSERT_TRUE(gameStateBecomes([](std::optional<char> state) { return state == 'T'; }));
    ASSERT_TRUE(shellAnswers()) << tmux_->capture().text();

    typeAtTheShell("clear; fg");
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
        return screen.find("☺") && screen.find("☻") && !screen.contains("zz42");
    })) << tmux_->capture().text();
    EXPECT_TRUE(gameStateBecomes([](std::optional<char> state) { return state != 'T'; }));

    ASSERT_EQ(kill(pid_, SIGKILL), 0);
    ASSERT_TRUE(gameStateBecomes([](std::optional<char> state) { return !state.has_value(); }));
    ASSERT_TRUE(shellAnswers()) << tmux_->capture().text();
    // The modes are sane before the next line comes: a key typed while they are still raw
    // keeps its carriage return, which ends no line.
    typeAtTheShell("stty sane; echo sane$((3*3))");
    ASSERT_TRUE(tmux_->waitForText("sane9")) << tmux_->capture().text();
    tmux_->sendText("echo sane$((1+1))");
    tmux_->sendKeys({"Enter"});
    EXPECT_TRUE(tmux_->waitForText("sane2")) << tmux_->capture().text();
}

INSTANTIATE_TEST_SUITE_P(Interactive, SuspendKeyE2EShell,
                         ::testing::Values("dash -i", "bash --norc --noprofile -i"),
                         [](const auto& test) { return std::string(test.param).substr(0, 4); });

TEST_F(SuspendKeyE2E, CtrlZStopsTheGameWhereverItStandsAndFgGoesOnThere) {
    stopAndGoOn("the title",
                [](const CapturedScreen& screen) { return screen.contains("ZEP verze 4.0"); });
    // Two seconds of play at least, from the chaser's first distance.
    ASSERT_TRUE(enterPlayWithTheChaserAway(*tmux_, 6));
    // A game played to its end meanwhile may have set a record: any score beats this one.
    std::ofstream(record(), std::ios::binary) << kUnbeatable;
    stopAndGoOn("play", [](const CapturedScreen& screen) {
        return screen.find("☺") && screen.find("☻") && !screen.contains("GAME OVER");
    });

    walkTowardTheChaser(*tmux_, tmux_->capture());
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno", seconds(60))) << tmux_->capture().text();
    // The walking keys may have left something in the line: Backspace clears it.
    tmux_->sendBytes(std::string(120, '\x7f'));
    tmux_->sendText("Ol");
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) {
        return typedName() == "Vloz sve jmeno Ol";
    })) << tmux_->capture().text();
    stopAndGoOn("the name prompt", [this](const CapturedScreen& screen) {
        return screen.contains("Vloz sve jmeno Ol") && tmux_->cursorVisible();
    });
    // The line goes on where it was.
    tmux_->sendText("a");
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitFor([this](const CapturedScreen&) {
        return readFile(record()).rfind("Ola\r\n", 0) == 0;
    })) << readFile(record());

    stopAndGoOn("the key wait after game over",
                [](const CapturedScreen& screen) { return screen.contains("Zlomil jsi rekord!"); });
    tmux_->sendKeys({"x"});
    ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)")) << tmux_->capture().text();
    tmux_->sendText("a");
    ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)a")) << tmux_->capture().text();
    stopAndGoOn("the offer of a new game", [](const CapturedScreen& screen) {
        return screen.contains("Chces novou hru (A/N)a");
    });

    tmux_->sendKeys({"C-c"});
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    stopAndGoOn("the report's key wait", [](const CapturedScreen& screen) {
        return screen.contains("Hit any key to return to system");
    });
    // The report's pause drops the keys typed in it: a key is sent until one ends the game.
    const auto ended = [](std::optional<char> state) { return !state || *state == 'Z'; };
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (!ended(gameState()) && std::chrono::steady_clock::now() < deadline) {
        tmux_->sendKeys({"x"});
        gameStateBecomes(ended, std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(ended(gameState())) << "the game did not end";
    EXPECT_TRUE(tmux_->waitFor([this](const CapturedScreen& screen) {
        return !tmux_->alternateScreen() && screen.contains("*Break*");
    })) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->cursorVisible());
}

}  // namespace
}  // namespace zep::e2e
