#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "core/Clock.hpp"
#include "core/Keyboard.hpp"
#include "game/BusyWork.hpp"

namespace zep {

// The keyboard of the inner pass. A key poll is a read() of the terminal, whose cost follows the
// machine's system calls; this keyboard adds a measured amount of busy work to every poll,
// tuned once, so that an inner pass costs the same on every machine.
class PacedKeyboard final : public Keyboard {
public:
    PacedKeyboard(Keyboard& keys, BusyWork& work) noexcept : keys_(keys), work_(work) {}

    // Runs `tuning` once, at the first wait for a key and before that wait blocks: the first
    // screen is then shown before the program spends time measuring.
    void tuneAtFirstWait(std::function<void()> tuning) { pendingTuning_ = std::move(tuning); }

    // Measures `innerPass` (which polls this keyboard) without busy work and sets the busy work
    // per poll so that a pass costs `nanoseconds`. Keys that arrive meanwhile are kept for the
    // polls after it; the pass itself sees none.
    void tune(Stopwatch& stopwatch, const std::function<void()>& innerPass, double nanoseconds);
    [[nodiscard]] std::uint32_t ballast() const noexcept { return ballast_; }

    Text pollKey() override;
    Text waitKey() override;
    void discardWaitingKeys() override;

private:
    Text takeKey();
    void keepWaitingKey();

    Keyboard& keys_;
    BusyWork& work_;
    std::uint32_t ballast_ = 0;
    bool keeping_ = false;
    bool inputEnded_ = false;
    std::deque<Text> keptKeys_;
    std::function<void()> pendingTuning_;
};

}  // namespace zep
