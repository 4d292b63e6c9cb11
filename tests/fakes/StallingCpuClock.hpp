#pragma once

#include <climits>

#include "core/CpuClock.hpp"

namespace zep::fakes {

// A processor-time clock that jumps ahead of the one it wraps by `stall` nanoseconds at every
// `period`-th reading from reading `first` up to reading `last` (counted from 1), as if the
// thread were charged for time it spent on something else. Readings never go back.
class StallingCpuClock final : public CpuClock {
public:
    struct Stalls {
        double stall;
        int period = 1;
        int first = 1;
        int last = INT_MAX;
    };

    StallingCpuClock(CpuClock& clock, Stalls stalls) : clock_(clock), stalls_(stalls) {}

    double nanoseconds() override {
        ++readings_;
        if (readings_ >= stalls_.first && readings_ <= stalls_.last &&
            (readings_ - stalls_.first) % stalls_.period == 0)
            lead_ += stalls_.stall;
        return clock_.nanoseconds() + lead_;
    }

    [[nodiscard]] int readings() const noexcept { return readings_; }

private:
    CpuClock& clock_;
    Stalls stalls_;
    int readings_ = 0;
    double lead_ = 0.0;
};

}  // namespace zep::fakes
