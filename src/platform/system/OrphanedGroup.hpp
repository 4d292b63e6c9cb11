#pragma once

namespace zep {

// Whether the process group is orphaned: no ancestor outside the group but inside the session
// (a shell with job control) could continue it, so the kernel discards a stop from the keyboard
// (SIGTSTP's default action) instead of stopping it. As when a terminal or a multiplexer starts
// the game itself, or a shell without job control does. Follows the line of parents while they
// are in the group (a launcher script that did not exec). Async-signal-safe.
bool processGroupIsOrphaned() noexcept;

}  // namespace zep
