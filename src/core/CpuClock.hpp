#pragma once

namespace zep {

// The processor time that the calling thread has spent, in nanoseconds from an arbitrary origin,
// never going back. The pace is tuned by it at program start: it stands still while the thread
// waits for a processor or is stopped, so a busy or throttled machine does not make a piece of
// work look dearer than it is. The game never reads it.
class CpuClock {
public:
    CpuClock() = default;
    CpuClock(const CpuClock&) = delete;
    CpuClock& operator=(const CpuClock&) = delete;
    virtual ~CpuClock() = default;

    virtual double nanoseconds() = 0;
};

}  // namespace zep
