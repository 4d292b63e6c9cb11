#pragma once

namespace zep {

// A pipe that a signal handler writes a byte to, so that a thread waiting in poll() on its read
// end wakes up. Both ends are non-blocking; -1 where the pipe could not be made.
struct WakePipe {
    int readEnd = -1;
    int writeEnd = -1;
};

// A new pipe, non-blocking and closed on exec; both ends -1 when it cannot be made.
WakePipe openWakePipe() noexcept;
// Closes both ends and marks them -1.
void closeWakePipe(WakePipe& pipe) noexcept;
// Makes the read end readable. Async-signal-safe; a full pipe is already readable.
void wake(const WakePipe& pipe) noexcept;
// Reads every byte waiting on a wake pipe's read end, so that the next poll() waits again.
void drainWakeups(int readEnd) noexcept;

}  // namespace zep
