#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace zep {

// How the player asked the game to run.
struct PlayOptions {
    bool silent = false;  // no sound device at all; the notes keep their timing
    bool ascii = false;   // 7-bit stand-ins for the glyphs, whatever the locale
};

// What the command line asks for: to play, or only to answer and end.
struct CommandLine {
    enum class Action { Play, Help, Version, UsageError };

    Action action = Action::Play;
    PlayOptions options;
    std::string error;  // for a usage error: what was wrong, naming the argument
};

// Reads the arguments with getopt_long; writes nothing. Safe to call more than once.
CommandLine parseCommandLine(int argc, char* argv[]);

// For every action but Play: writes the answer (usage and version on `out`, a usage error as
// one line on `err`) and returns the exit status. For Play it writes nothing and returns none.
std::optional<int> answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace zep
