#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "fakes/ForwardingPace.hpp"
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
class BoundedPace final : public ForwardingPace {
public:
    // Far more than any test's game makes, few enough to fail within milliseconds.
    static constexpr std::int64_t kDefaultBound = 100'000;

    explicit BoundedPace(std::function<std::string()> describe, PassPace& inner = PassPace::none(),
                         std::int64_t bound = kDefaultBound)
        : ForwardingPace(inner), describe_(std::move(describe)), bound_(bound) {}

    void startPlay() override {
        counted_ = 0;
        ForwardingPace::startPlay();
    }
    void innerPassesBeforeStep(std::int64_t count) override {
        countOne();
        ForwardingPace::innerPassesBeforeStep(count);
    }
    void awaitInnerPass(std::int64_t n) override {
        countOne();
        ForwardingPace::awaitInnerPass(n);
    }

private:
    void countOne() {
        if (++counted_ <= bound_) return;
        throw PassBoundPassed("play went on past " + std::to_string(bound_) +
                              " passes and steps: " + describe_());
    }

    std::function<std::string()> describe_;
    std::int64_t bound_;
    std::int64_t counted_ = 0;
};

}  // namespace zep::fakes
