#pragma once

#include <functional>
#include <utility>

#include "core/Clock.hpp"

namespace zep::fakes {

// A time of day that advances by a fixed step on every reading.
class FakeClock : public Clock {
public:
    explicit FakeClock(double start = 43200.0, double step = 0.001) : now_(start), step_(step) {}

    Single secondsSinceMidnight() override {
        ++readings_;
        const Single reading(now_);
        now_ += step_;
        if (now_ >= 86400.0) now_ -= 86400.0;
        return reading;
    }

    void set(double now) { now_ = now; }
    [[nodiscard]] long readings() const { return readings_; }

private:
    double now_;
    double step_;
    long readings_ = 0;
};

}  // namespace zep::fakes
