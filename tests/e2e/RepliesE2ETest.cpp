// The game on a pseudo-terminal that answers nothing of its own: the test plays the terminal and
// sends the answers to the game's questions itself, in pieces.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "PtyChild.hpp"
#include "e2e/GameInTmux.hpp"

namespace zep::e2e {
namespace {

using namespace std::chrono_literals;

class RepliesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ =
            std::filesystem::temp_directory_path() / ("zep-replies-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

// Both answers come in pieces over most of a second: they give no key, so the title stays until
// a key is typed. Ctrl+L draws the title again, which shows that the game has read everything
// sent before it and still waits at the title.
TEST_F(RepliesE2E, AnswersInPiecesLeaveTheTitleStanding) {
    bench::PtyChild game({gamePath(), "--silent"}, directory_.string(),
                         {.term = "xterm-256color", .lang = "C.UTF-8"}, {{"HOME", directory_}});
    ASSERT_TRUE(game.running());
    ASSERT_TRUE(game.readUntil("\x1b[c", 10s)) << "the game asked nothing";
    ASSERT_TRUE(game.readUntil("verze", 10s)) << "no banner";
    for (const char* piece : {"\x1bP1$", "r2 q\x1b", "\\\x1b[?6", "2;2", "2c"}) {
        game.type(piece);
        // The pauses are part of what the terminal sends, not waits for something to happen.
        std::this_thread::sleep_for(200ms);
    }
    game.type("\x0c");
    EXPECT_TRUE(game.readUntil("verze", 10s)) << "the title did not stay";
}

}  // namespace
}  // namespace zep::e2e
