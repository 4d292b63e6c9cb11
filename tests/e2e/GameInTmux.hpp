#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/TmuxSession.hpp"

namespace zep::e2e {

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
