#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "recordfile/RetryClock.hpp"

namespace zep::fakes {

// A monotonic clock that moves only by the pauses taken on it, each of which then runs the
// test's own action with the time reached.
class FakeRetryClock final : public RetryClock {
public:
    using Action = std::function<void(std::chrono::nanoseconds now)>;

    explicit FakeRetryClock(Action afterPause = {}) : afterPause_(std::move(afterPause)) {}

    std::chrono::nanoseconds now() override { return now_; }
    void pause(std::chrono::nanoseconds length) override {
        now_ += length;
        if (afterPause_) afterPause_(now_);
    }

private:
    std::chrono::nanoseconds now_{0};
    Action afterPause_;
};

}  // namespace zep::fakes
