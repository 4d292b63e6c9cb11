#pragma once

#include <cstdint>

#include "pace/PassPace.hpp"

namespace zep::fakes {

// A pace that passes everything on to another: the base of the doubles that watch a game's
// pace (count its steps, bound its passes) and override only what they watch.
class ForwardingPace : public PassPace {
public:
    explicit ForwardingPace(PassPace& inner) noexcept : inner_(inner) {}

    void startCalibration() override { inner_.startCalibration(); }
    void startPlay() override { inner_.startPlay(); }
    void endPlay() noexcept override { inner_.endPlay(); }
    void hold() noexcept override { inner_.hold(); }
    void resume() noexcept override { inner_.resume(); }
    void innerPassesBeforeStep(std::int64_t count) override { inner_.innerPassesBeforeStep(count); }
    void awaitInnerPass(std::int64_t n) override { inner_.awaitInnerPass(n); }

private:
    PassPace& inner_;
};

}  // namespace zep::fakes
