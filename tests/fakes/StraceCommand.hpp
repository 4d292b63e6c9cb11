#pragma once

#include <string>

namespace zep::fakes {

// The start of a shell command that runs strace with `options`, which the traced command follows.
// strace holds a call on a timer of its own, whose end a clock that a preloaded library moves
// (faketime) puts out of reach: it runs without the preload, and hands it on to what it traces.
inline std::string straceCommand(const std::string& options) {
    return "env -u LD_PRELOAD strace ${LD_PRELOAD:+-E LD_PRELOAD=\"$LD_PRELOAD\"} " + options + " ";
}

}  // namespace zep::fakes
