/*
 * Gives each test its own directory and tmux session, then drives the game through them by sending
 * keys and polling captured screens until an expected text or glyph appears. The play helpers
 * build on one another: they wait for the title, enter play, take the first playfield as a
 * snapshot, and compute from it the keys that walk the player to the chaser. They therefore rely
 * on a session already started with `run`, standing at the screen each one begins from.
 */
#include "e2e/GameInTmux.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/LeftoverGuard.hpp"

namespace zep::e2e {

void TmuxTest::SetUp() {
    // GTEST_SKIP returns from this function only, so a derived SetUp has to check IsSkipped()
    // before it uses the directory or the session.
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Parameterised tests have slashes in their names, which would nest directories:
    // "Terms/EscapeAtThePromptE2E" becomes "Terms-EscapeAtThePromptE2E".
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    directory_ = std::filesystem::temp_directory_path() /
                 ("zep-e2e-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    // Covers a test process that ends without reaching TearDown.
    LeftoverGuard::removeFolderAtExit(directory_.string());
}

void TmuxTest::TearDown() {
    // The session goes before the directory its program works in. After a skipped SetUp it is null
    // and this does nothing.
    tmux_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void TmuxTest::run(const std::string& command,
                   std::vector<std::pair<std::string, std::string>> environment) {
    TmuxOptions options;
    options.command = command;
    options.environment = std::move(environment);
    run(std::move(options));
}

void TmuxTest::run(TmuxOptions options) {
    // Replaces whatever working directory the caller put into the options.
    options.workingDirectory = directory_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
}

namespace {

std::string builtProgram(const std::string& path) {
    const char* dir = std::getenv("ZEP_BINARY_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + path;
}

}  // namespace

std::string gamePath() {
    return builtProgram("src/zep");
}

std::string demoPath() {
    return builtProgram("tests/e2e/zep_screen_demo");
}

void expectCookedMode(const TmuxSession& tmux) {
    const std::vector<std::string> settings = tmux.terminalSettings();
    for (const char* setting : {"icanon", "echo", "isig", "ixon", "icrnl", "opost", "onlcr"}) {
        // Whole entries are compared, so "-echo" does not pass for "echo". Each missing setting is
        // reported by name without stopping the check.
        EXPECT_NE(std::find(settings.begin(), settings.end(), setting), settings.end()) << setting;
    }
}

void expectTerminalRestored(const TmuxSession& tmux) {
    expectCookedMode(tmux);
    EXPECT_TRUE(tmux.cursorVisible());
    EXPECT_FALSE(tmux.alternateScreen());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> unprivilegedPrefix() {
    if (::geteuid() != 0) return std::string();
    std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // Tries the same prefix the caller would get, so a setpriv that is missing or fails also gives
    // nothing.
    if (std::system((prefix + "test -x " + gamePath() + " 2>/dev/null").c_str()) != 0) {
        return std::nullopt;
    }
    return prefix;
}

std::optional<CapturedScreen> enterPlay(const TmuxSession& tmux) {
    tmux.sendKeys({"x"});
    std::optional<CapturedScreen> field;
    tmux.waitFor(
        [&](const CapturedScreen& screen) {
            // The title may still be on screen after the key, so it is ruled out before the
            // chaser's glyph counts as the playfield.
            if (screen.contains("ZEP verze") || !screen.find("☺")) return false;
            field = screen;
            return true;
        },
        std::chrono::seconds(10));
    return field;
}

int stepsBetween(std::pair<int, int> a, std::pair<int, int> b) {
    // A diagonal step covers a row and a column at once, so the larger distance decides: (3,10) to
    // (7,12) takes 4 steps.
    return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
}

namespace {

// From play to the title of a new game: play ends, a name asked for is left empty, a key, "a".
bool playAgain(const TmuxSession& tmux, const CapturedScreen& field) {
    walkTowardTheChaser(tmux, field);
    if (!tmux.waitFor(
            [](const CapturedScreen& screen) {
                return screen.contains("Vloz sve jmeno") || screen.contains("bodu.");
            },
            std::chrono::seconds(60))) {
        return false;
    }
    // Only some games ask for a name; the wait above also ends on "bodu.", where Enter is not
    // sent.
    if (tmux.capture().contains("Vloz sve jmeno")) tmux.sendKeys({"Enter"});
    tmux.sendKeys({"x"});
    if (!tmux.waitForText("Chces novou hru (A/N)")) return false;
    tmux.sendKeys({"a", "Enter"});
    return tmux.waitForText("ZEP verze 4.0", std::chrono::seconds(10));
}

}  // namespace

std::optional<CapturedScreen> enterPlayWithTheChaserAway(const TmuxSession& tmux, int steps) {
    for (int game = 1; game <= 10; ++game) {
        std::optional<CapturedScreen> field = enterPlay(tmux);
        if (!field) break;
        const auto chaser = field->find("☺");
        const auto player = field->find("☻");
        // A hidden player makes the game unsuitable too; playAgain then sends no walking keys and
        // just waits for play to end.
        if (chaser && player && stepsBetween(*chaser, *player) >= steps) return field;
        if (!playAgain(tmux, *field)) break;
    }
    ADD_FAILURE() << "no game began with the chaser " << steps << " steps away\n"
                  << tmux.capture().text();
    return std::nullopt;
}

bool playUntilGameOver(const TmuxSession& tmux) {
    if (!tmux.waitForText("ZEP verze 4.0", std::chrono::seconds(10))) {
        ADD_FAILURE() << "no title\n" << tmux.capture().text();
        return false;
    }
    const std::optional<CapturedScreen> field = enterPlay(tmux);
    if (!field) {
        ADD_FAILURE() << "no playfield\n" << tmux.capture().text();
        return false;
    }
    walkTowardTheChaser(tmux, *field);
    if (!tmux.waitForText("GAME OVER", std::chrono::seconds(60))) {
        ADD_FAILURE() << "no game over\n" << tmux.capture().text();
        return false;
    }
    return true;
}

std::string shownScore(const CapturedScreen& screen) {
    std::string row = screen.rowText(14);
    const auto label = row.find("TVOJE SCORE:");
    if (label == std::string::npos) return {};
    // The label is 12 characters long. "TVOJE SCORE: 1234   " leaves " 1234   ", then " 1234", and
    // the return adds the closing blank.
    row.erase(0, label + 12);
    row.erase(row.find_last_not_of(' ') + 1);
    return row + " ";
}

void walkTowardTheChaser(const TmuxSession& tmux, const CapturedScreen& field) {
    const auto chaser = field.find("☺");
    const auto player = field.find("☻");
    if (!chaser || !player) return;
    std::vector<std::string> keys;
    // Rows first, then columns: from (5,10) to a chaser at (3,12) the keys are Up, Up, Right,
    // Right. The path aims at the chaser's cell in the snapshot and is not corrected if it moves.
    for (int row = player->first; row != chaser->first; row += chaser->first > row ? 1 : -1)
        keys.emplace_back(chaser->first > row ? "Down" : "Up");
    for (int column = player->second; column != chaser->second;
         column += chaser->second > column ? 1 : -1)
        keys.emplace_back(chaser->second > column ? "Right" : "Left");
    tmux.sendKeys(keys);
}

std::optional<int> pressKeysUntilExit(const TmuxSession& tmux) {
    const auto deadline = TmuxSession::Clock::now() + std::chrono::seconds(20);
    do {
        tmux.sendKeys({"x"});
        if (auto status = tmux.waitForExit(std::chrono::milliseconds(200))) return status;
    } while (TmuxSession::Clock::now() < deadline);
    // Catches a program that ended just after the last 200 ms wait.
    return tmux.exitStatus();
}

}  // namespace zep::e2e
