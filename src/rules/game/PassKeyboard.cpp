/*
 * Sorts keys into inner passes by their arrival times. During play a pass looks in the queue first
 * and then waits on the underlying keyboard, whose keys are queued with the time of waking.
 * startPlay sets the origin of all due times, and waitKey ends play, after which queued keys go
 * out before new ones.
 */
#include "game/PassKeyboard.hpp"

#include <algorithm>
#include <utility>

#include "game/PassLengths.hpp"

namespace zep {

namespace {

constexpr Instant kInnerPass = PassLengths::kInnerPass;

}  // namespace

void PassKeyboard::startPlay() {
    playing_ = true;
    start_ = timeline_.now();
    passes_ = 0;
    stepDue_ = start_;
    watched_ = start_;
}

void PassKeyboard::innerPassesBeforeStep(std::int64_t count) noexcept {
    // The step is due when the last of these passes ends: with none polled yet and a count of 3,
    // at pass 4's due time, three passes after the start.
    stepDue_ = dueTime(passes_ + count + 1);
}

Instant PassKeyboard::dueTime(std::int64_t n) const noexcept {
    return start_ + (n - 1) * kInnerPass;
}

Text PassKeyboard::pollKey() {
    if (playing_) return passKey();
    if (!arrived_.empty()) return takeKey();
    return keys_.pollKey();
}

Text PassKeyboard::passKey() {
    ++passes_;
    for (;;) {
        // Worked out anew each round, since a stall in watchUntil moves start_.
        const Instant end = dueTime(passes_ + 1);
        if (!arrived_.empty() && arrived_.front().at < end) return takeKey();
        if (end <= watched_) return {};
        // Nothing the player can see happens before the chaser's step but a key.
        watchUntil(std::max(stepDue_, end));
    }
}

void PassKeyboard::watchUntil(Instant deadline) {
    Text key = keys_.waitKeyUntil(deadline);
    const Instant woke = timeline_.now();
    const Instant late = woke - deadline;
    if (late > Instant(PassLengths::kStallLimit)) {
        // The game could not run: it goes on from where it stopped.
        start_ += late;
        // Moved together with start_, so the same number of passes still precedes the step.
        stepDue_ += late;
    }
    watched_ = std::max(watched_, woke);
    if (!key.empty()) arrived_.push_back({woke, std::move(key)});
}

Text PassKeyboard::waitKey() {
    playing_ = false;
    // The member is emptied before the action runs, so it cannot run twice.
    if (firstWait_) std::exchange(firstWait_, nullptr)();
    if (!arrived_.empty()) return takeKey();
    return keys_.waitKey();
}

Text PassKeyboard::waitKeyUntil(Instant deadline) {
    if (!arrived_.empty()) return takeKey();
    return keys_.waitKeyUntil(deadline);
}

void PassKeyboard::discardWaitingKeys() {
    arrived_.clear();
    keys_.discardWaitingKeys();
}

Text PassKeyboard::takeKey() {
    Text key = std::move(arrived_.front().key);
    arrived_.pop_front();
    return key;
}

}  // namespace zep
