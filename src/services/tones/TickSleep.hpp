#pragma once

#include <chrono>

namespace zep {

// How the tick source sleeps through a run. A condition variable waits for an absolute deadline
// of its own, which a shifted monotonic clock can put out of reach; a sleep for a span counted
// from the clock the player reads is immune, and the player interrupts it on a reset or a close.
class TickSleep {
public:
    TickSleep() = default;
    TickSleep(const TickSleep&) = delete;
    TickSleep& operator=(const TickSleep&) = delete;
    TickSleep(TickSleep&&) = delete;
    TickSleep& operator=(TickSleep&&) = delete;

    // Sleeps for the span, or less once interrupted; an interruption that comes before the call
    // ends it at once. Called by the tick source's thread only.
    virtual void sleepFor(std::chrono::nanoseconds span) noexcept = 0;
    // Ends the current or the next sleep early. Called from any thread.
    virtual void interrupt() noexcept = 0;

protected:
    ~TickSleep() = default;
};

}  // namespace zep
