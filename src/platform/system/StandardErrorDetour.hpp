#pragma once

namespace zep {

// While the program holds the terminal, whatever other code writes on standard error (a
// library's warnings) would land on the game's screen. Standard error is turned aside, to a
// log the player names or else to /dev/null, for as long as the game shows, and turned back
// before the program writes anything of its own at its end. Standard error that is not a
// terminal (redirected by the player) is left alone unless a log is named.

// Chooses where standard error goes while turned aside: the file `logPath` (appended to, and
// created for the user alone) when it is given and not empty, else /dev/null where standard
// error is a terminal. Only a regular file is taken: a symbolic link, a FIFO, a device or a
// path that cannot be opened is said in one line on standard error (so call it before the
// terminal is taken) and then left out, as if no log were named. Keeps a copy of standard
// error to turn it back to; without a descriptor to spare it does nothing. Call once before
// `turnStandardErrorAside`.
void prepareStandardErrorDetour(const char* logPath) noexcept;
// Standard error goes to the chosen place. Async-signal-safe; a no-op when nothing was chosen.
void turnStandardErrorAside() noexcept;
// Standard error is the caller's own again. Async-signal-safe.
void turnStandardErrorBack() noexcept;
// Turns standard error back and lets go of both descriptors.
void endStandardErrorDetour() noexcept;

}  // namespace zep
