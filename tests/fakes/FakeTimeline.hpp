#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "core/Timeline.hpp"

namespace zep::fakes {

// Steady time that moves only when something waits, from instant 0, with the time of day
// `startOfDay` seconds at instant 0 (hundredths truncated, back to 0 at midnight). A planned
// stop holds the program up: time that reaches its instant jumps on by its length, as it does
// for a process that was stopped and continued. After each sleep the test's own action, when
// given, runs with the time reached.
class FakeTimeline : public Timeline {
public:
    explicit FakeTimeline(double startOfDay = 43200.0) : startOfDay_(startOfDay) {}

    Instant now() override { return now_; }
    void sleepUntil(Instant instant) override {
        ++sleeps_;
        advanceTo(instant);
        if (afterSleep_) afterSleep_(now_);
    }
    Single secondsSinceMidnightAt(Instant instant) override {
        const double seconds = startOfDay_ + std::chrono::duration<double>(instant).count();
        const double hundredths = std::fmod(std::floor(seconds * 100.0 + 1e-6), 8'640'000.0);
        return hundredths / 100.0;
    }

    // Moves time on to `instant` (never back), through any stop on the way.
    void advanceTo(Instant instant) {
        for (auto stop = stops_.begin(); stop != stops_.end() && stop->first <= instant;) {
            if (stop->first < now_) {
                ++stop;
                continue;
            }
            instant += stop->second;
            stop = stops_.erase(stop);
        }
        now_ = std::max(now_, instant);
    }
    void stopAt(Instant at, Instant lasting) { stops_[at] += lasting; }
    void afterSleep(std::function<void(Instant now)> action) { afterSleep_ = std::move(action); }

    [[nodiscard]] long sleeps() const { return sleeps_; }

private:
    double startOfDay_;
    Instant now_{};
    std::map<Instant, Instant> stops_;
    long sleeps_ = 0;
    std::function<void(Instant now)> afterSleep_;
};

}  // namespace zep::fakes
