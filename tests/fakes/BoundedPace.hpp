#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "pace/PassPace.hpp"

namespace zep::fakes {

// Raised when a game's play went on past the bound of a BoundedPace: a chaser that never
// catches, or passes that never end, fail the test at once with the game as it stood.
struct PassBoundPassed : std::logic_error {
    using std::logic_error::logic_error;
};

// The pace of a test's game: passes everything on to `inner` (by default a pace that keeps no
// time) and counts the inner passes and chaser steps of each play, which must stay within the
// bound; past it, the failure says what `describe` tells of the game.
class BoundedPace final : public PassPace {
public:
    // Far more than any test's game makes (tens of thousands), few enough to fail in a second.
    static constexpr std::int64_t kDefaultBound = 2'000'000;

    explicit BoundedPace(std::function<std::string()> describe, PassPace& inner = PassPace::none(),
                         std::int64_t bound = kDefaultBound)
        : describe_(std::move(describe)), inner_(inner), bound_(bound) {}

    void startCalibration() override { inner_.startCalibration(); }
    void startPlay() override {
        counted_ = 0;
        inner_.startPlay();
    }
    void endPlay() noexcept override { inner_.endPlay(); }
    void hold() noexcept override { inner_.hold(); }
    void resume() noexcept override { inner_.resume(); }
    void innerPassesBeforeStep(std::int64_t count) override {
        countOne();
        inner_.innerPassesBeforeStep(count);
    }
    void awaitInnerPass(std::int64_t n) override {
        countOne();
        inner_.awaitInnerPass(n);
    }

private:
    void countOne() {
        if (++counted_ <= bound_) return;
        throw PassBoundPassed("play went on past " + std::to_string(bound_) +
                              " passes and steps: " + describe_());
    }

    std::function<std::string()> describe_;
    PassPace& inner_;
    std::int64_t bound_;
    std::int64_t counted_ = 0;
};

}  // namespace zep::fakes
