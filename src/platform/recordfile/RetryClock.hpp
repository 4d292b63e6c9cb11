#pragma once

#include <chrono>

namespace zep {

// The time by which a failure that may pass is tried again: a monotonic clock, which no change
// of the time of day moves, and a pause on it. Tests give one of their own.
class RetryClock {
public:
    RetryClock() = default;
    RetryClock(const RetryClock&) = delete;
    RetryClock& operator=(const RetryClock&) = delete;
    virtual ~RetryClock() = default;

    [[nodiscard]] virtual std::chrono::nanoseconds now() = 0;
    virtual void pause(std::chrono::nanoseconds length) = 0;
};

// The system's monotonic clock, shared by all its users.
RetryClock& monotonicRetryClock();

}  // namespace zep
