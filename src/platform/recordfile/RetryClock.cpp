/*
 * Implements the retry clock on the system's monotonic time: a pause becomes an absolute deadline
 * to sleep until, and all callers share one instance built on first use.
 */
#include "recordfile/RetryClock.hpp"

#include <cstdint>
#include <thread>

#include "system/MonotonicTime.hpp"

namespace zep {

namespace {

class MonotonicRetryClock final : public RetryClock {
public:
    std::chrono::nanoseconds now() override { return std::chrono::nanoseconds(monotonicNow()); }
    void pause(std::chrono::nanoseconds length) override {
        sleepUntil(monotonicNow() + static_cast<std::uint64_t>(length.count()));
    }
};

}  // namespace

RetryClock& monotonicRetryClock() {
    static MonotonicRetryClock clock;
    return clock;
}

}  // namespace zep
