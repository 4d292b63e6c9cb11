#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "core/Keyboard.hpp"
#include "core/Timeline.hpp"

namespace zep {

// The keyboard of play, which hands every inner pass the key that came in that pass's time.
// Inner pass n of a game is due at the start of play plus n - 1 inner passes. A pass whose time
// is over, with no key in it, finds none at once: such passes run in a burst. A pass whose time
// is not yet over waits, on the keyboard, until a key arrives or the chaser's step is due, and a
// key is handled by the pass whose time it arrived in. Outside play, after its first wait for a
// key, it hands on the keys in the order they came.
class PassKeyboard final : public Keyboard {
public:
    PassKeyboard(Keyboard& keys, Timeline& timeline) noexcept : keys_(keys), timeline_(timeline) {}

    // Runs `action` once, at the first wait for a key and before it blocks: the first screen is
    // then out before anything slow starts.
    void beforeFirstWait(std::function<void()> action) { firstWait_ = std::move(action); }

    void startPlay();
    void innerPassesBeforeStep(std::int64_t count) noexcept;

    Text pollKey() override;
    Text waitKey() override;
    Text waitKeyUntil(Instant deadline) override;
    void discardWaitingKeys() override;
    void setLineEditing(bool editing) override { keys_.setLineEditing(editing); }

    // The inner passes polled since play began.
    [[nodiscard]] std::int64_t passes() const noexcept { return passes_; }
    // When inner pass n (from 1) is due.
    [[nodiscard]] Instant dueTime(std::int64_t n) const noexcept;

private:
    struct ArrivedKey {
        Instant at;
        Text key;
    };

    Text passKey();
    Text takeKey();
    // Waits for a key until `deadline`; a wait that ended far later than asked was a stall.
    void watchUntil(Instant deadline);

    Keyboard& keys_;
    Timeline& timeline_;
    bool playing_ = false;
    Instant start_{};
    std::int64_t passes_ = 0;
    Instant stepDue_{};
    // Every key that arrived before this instant is among arrived_.
    Instant watched_{};
    std::deque<ArrivedKey> arrived_;
    std::function<void()> firstWait_;
};

}  // namespace zep
