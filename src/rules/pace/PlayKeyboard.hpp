#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "core/Keyboard.hpp"
#include "core/Timeline.hpp"
#include "pace/ArrivedKeys.hpp"
#include "pace/PassSchedule.hpp"

namespace zep {

// The keyboard of play, which hands every inner pass the key that came in that pass's time.
// Inner pass n of a game is due at the start of play plus n - 1 inner passes. The game says
// where play begins and ends, how many inner passes come before each chaser step, and before
// each pass awaits it: a pass whose time is over, with no key in it, is due at once, so such
// passes run in a burst; a pass whose time is not yet over waits on the keyboard until a key
// arrives or the chaser's step is due. A key goes to the pass whose time it arrived in, or, when
// keys came faster than passes, to the next pass whose time has come: keys never make passes
// run ahead of the clock. pollKey itself never waits. Outside play, after its first wait for a
// key, it hands on the keys in the order they came.
class PlayKeyboard final : public Keyboard {
public:
    PlayKeyboard(Keyboard& keys, Timeline& timeline) noexcept : keys_(keys), timeline_(timeline) {}

    // Runs `action` once, at the first wait for a key and before it blocks: the first screen is
    // then out before anything slow starts.
    void beforeFirstWait(std::function<void()> action) { firstWait_ = std::move(action); }

    // The first inner pass is due now.
    void startPlay();
    void endPlay() noexcept;
    // A wait inside play begins and ends: the schedule moves by the time it took, so the game
    // goes on as if no time had passed.
    void hold() noexcept;
    void resume() noexcept;
    void innerPassesBeforeStep(std::int64_t count) noexcept;
    // Returns once inner pass n (from 1) of the announced step is due, with its key, if any,
    // for the next pollKey.
    void awaitInnerPass(std::int64_t n);

    Text pollKey() override;
    Text waitKey() override;
    Text waitKeyUntil(Instant deadline) override;
    void discardWaitingKeys() override;
    void setLineEditing(bool editing) override { keys_.setLineEditing(editing); }

    [[nodiscard]] const PassSchedule& schedule() const noexcept { return schedule_; }

private:
    // Waits for keys until `deadline`; the keys already waiting come along with the first.
    void watchUntil(Instant deadline);
    void collectWaitingKeys();
    Text waitHeld(Instant deadline, bool timed);

    Keyboard& keys_;
    Timeline& timeline_;
    bool playing_ = false;
    PassSchedule schedule_;
    // The inner passes of the steps before the announced one, and of the announced one.
    std::int64_t passesBefore_ = 0;
    std::int64_t stepPasses_ = 0;
    int holds_ = 0;
    Instant heldSince_{};
    // Every key that arrived before this instant is among arrived_.
    Instant watched_{};
    ArrivedKeys arrived_;
    Text passKey_;
    std::function<void()> firstWait_;
};

}  // namespace zep
