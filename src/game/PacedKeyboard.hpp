#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "core/Keyboard.hpp"
#include "game/BusyWork.hpp"

namespace zep {

// The keyboard of the inner pass. A key poll is a read() of the terminal, whose cost follows the
// machine's system calls; this keyboard adds a tuned amount of busy work to every poll,
// tuned once, so that an inner pass costs the same on every machine.
class PacedKeyboard final : public Keyboard {
public:
    PacedKeyboard(Keyboard& keys, BusyWork& work) noexcept : keys_(keys), work_(work) {}

    // Runs `tuning` once, at the first wait for a key and before that wait blocks: the first
    // screen is then shown before the program spends time measuring.
    void tuneAtFirstWait(std::function<void()> tuning) { pendingTuning_ = std::move(tuning); }

    // Runs `measurement`, whose inner passes poll this keyboard, without busy work. Keys that
    // arrive meanwhile are kept for the polls after it; the measured polls see none.
    void measureBare(const std::function<void()>& measurement);
    // The units of busy work per poll.
    void setBallast(std::uint32_t units) noexcept { ballast_ = units; }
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
