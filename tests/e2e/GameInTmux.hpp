#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/TmuxSession.hpp"

namespace zep::e2e {

// A test that runs a program in tmux, in a fresh directory of its own that is removed again
// afterwards; skipped where tmux is not installed.
class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts `command` in the test's directory.
    void run(const std::string& command,
             std::vector<std::pair<std::string, std::string>> environment = {});
    // The same with every option given; the working directory is the test's own.
    void run(TmuxOptions options);

    [[nodiscard]] std::filesystem::path record() const { return directory_ / "rekord.dat"; }

    std::filesystem::path directory_;
    std::unique_ptr<TmuxSession> tmux_;
};

// The built game and the screen demo: ZEP_BINARY_DIR names the build, as the test runner sets it.
std::string gamePath();
std::string demoPath();

// The terminal's line settings as a shell expects them back: cooked input with echo and signal
// keys, flow control, and output that turns a line feed into CR LF.
void expectCookedMode(const TmuxSession& tmux);
// Cooked mode, a visible cursor and the normal screen: the terminal as the program found it.
void expectTerminalRestored(const TmuxSession& tmux);

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The prefix of a command that runs the game as an unprivileged user: empty when the tests do not
// run as root, setpriv to user 65534 when they do; nothing when that user cannot run the build
// (which may lie in a home directory of mode 700).
std::optional<std::string> unprivilegedPrefix();

// Leaves the title with a key and returns the playfield once it is drawn, after the second of
// calibration; nothing if it is not drawn within ten seconds.
std::optional<CapturedScreen> enterPlay(const TmuxSession& tmux);

// How many steps, diagonals included, lie between two cells (row, column).
int stepsBetween(std::pair<int, int> a, std::pair<int, int> b);

// Like enterPlay, for a test that needs some time in play: a game whose chaser starts fewer than
// `steps` steps from the player is played to its end (a name asked for is left empty) and a new
// one started, at most ten times. Nothing, with a failure, when no game suits.
std::optional<CapturedScreen> enterPlayWithTheChaserAway(const TmuxSession& tmux, int steps);

// From the title to the end of play: a key, the playfield, the player walked toward the chaser,
// "GAME OVER". False, with the screen in the test's output, when a step does not come.
bool playUntilGameOver(const TmuxSession& tmux);

// The score shown after "TVOJE SCORE:" as the record file stores it (" 1234 ").
std::string shownScore(const CapturedScreen& screen);

// Walks the player toward the chaser on `field`: play ends when they meet, or on a hazard on
// the way. Sends nothing when the player is hidden.
void walkTowardTheChaser(const TmuxSession& tmux, const CapturedScreen& field);

// The error report's wait drops the keys of its short pause: a key is sent again and again until
// one ends the program, whose exit status is returned (nothing within twenty seconds).
std::optional<int> pressKeysUntilExit(const TmuxSession& tmux);

}  // namespace zep::e2e
