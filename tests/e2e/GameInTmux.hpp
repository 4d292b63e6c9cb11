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

    [[nodiscard]] std::filesystem::path record() const { return directory_ / "rekord.dat"; }

    std::filesystem::path directory_;
    std::unique_ptr<TmuxSession> tmux_;
};

// The built game: ZEP_BINARY_DIR names the build, as the test runner sets it.
std::string gamePath();

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Leaves the title with a key and returns the playfield once it is drawn, after the second of
// calibration; nothing if it is not drawn within ten seconds.
std::optional<CapturedScreen> enterPlay(const TmuxSession& tmux);

// Walks the player toward the chaser on `field`: play ends when they meet, or on a hazard on
// the way. Sends nothing when the player is hidden.
void walkTowardTheChaser(const TmuxSession& tmux, const CapturedScreen& field);

// The error report's wait drops the keys of its short pause: a key is sent again and again until
// one ends the program, whose exit status is returned (nothing within twenty seconds).
std::optional<int> pressKeysUntilExit(const TmuxSession& tmux);

}  // namespace zep::e2e
