#include "pace/PlayKeyboard.hpp"

#include <algorithm>
#include <utility>

#include "pace/PassLengths.hpp"

namespace zep {

namespace {

// A wake-up takes every key that is waiting, so that a paste's keys all count as arrived then,
// up to this bound, so that an endless flood still lets the passes run.
constexpr int kKeysPerWakeUp = 1 << 16;

}  // namespace

void PlayKeyboard::startPlay() {
    playing_ = true;
    schedule_ = PassSchedule(timeline_.now(), PassLengths::kInnerPass);
    passesBefore_ = 0;
    stepPasses_ = 0;
    holds_ = 0;
    watched_ = schedule_.start();
    passKey_.clear();
}

void PlayKeyboard::endPlay() noexcept {
    playing_ = false;
    passKey_.clear();
}

void PlayKeyboard::hold() noexcept {
    if (holds_++ == 0) heldSince_ = timeline_.now();
}

void PlayKeyboard::resume() noexcept {
    if (holds_ == 0 || --holds_ > 0) return;
    const Instant now = timeline_.now();
    schedule_.moveBy(now - heldSince_);
    watched_ = std::max(watched_, now);
}

void PlayKeyboard::innerPassesBeforeStep(std::int64_t count) noexcept {
    passesBefore_ += stepPasses_;
    stepPasses_ = count;
}

void PlayKeyboard::awaitInnerPass(std::int64_t n) {
    passKey_.clear();
    const std::int64_t pass = passesBefore_ + n;
    for (;;) {
        const Instant start = schedule_.due(pass);
        const Instant end = schedule_.due(pass + 1);
        if (!arrived_.empty() && arrived_.oldest().at < end) {
            if (start <= watched_) {
                passKey_ = arrived_.take();
                return;
            }
            // Keys that came faster than passes wait for a pass whose time has come.
            watchUntil(start);
            continue;
        }
        if (end <= watched_) return;
        // Nothing the player can see happens before the chaser's step but a key.
        const Instant step = schedule_.due(passesBefore_ + stepPasses_ + 1);
        watchUntil(std::max(step, end));
    }
}

void PlayKeyboard::watchUntil(Instant deadline) {
    Text key = keys_.waitKeyUntil(deadline);
    const Instant woke = timeline_.now();
    // The game could not run: it goes on from where it stopped.
    schedule_.followWait(deadline, woke);
    watched_ = std::max(watched_, woke);
    if (key.empty()) return;
    arrived_.add(woke, std::move(key));
    collectWaitingKeys();
    // Taking the keys may have held the game up too (a pause inside a read).
    const Instant taken = timeline_.now();
    schedule_.followWait(woke, taken);
    watched_ = std::max(watched_, taken);
}

void PlayKeyboard::collectWaitingKeys() {
    for (int taken = 1; taken < kKeysPerWakeUp; ++taken) {
        Text key = keys_.pollKey();
        if (key.empty()) return;
        arrived_.add(watched_, std::move(key));
    }
}

Text PlayKeyboard::pollKey() {
    if (playing_) return std::exchange(passKey_, Text{});
    if (!arrived_.empty()) return arrived_.take();
    return keys_.pollKey();
}

Text PlayKeyboard::waitKey() {
    if (firstWait_) std::exchange(firstWait_, nullptr)();
    return waitHeld(Instant{}, false);
}

Text PlayKeyboard::waitKeyUntil(Instant deadline) {
    return waitHeld(deadline, true);
}

// A wait inside play holds the schedule for as long as it lasts.
Text PlayKeyboard::waitHeld(Instant deadline, bool timed) {
    if (!arrived_.empty()) return arrived_.take();
    struct Held {
        PlayKeyboard& keyboard;
        bool held;
        ~Held() {
            if (held) keyboard.resume();
        }
    };
    const Held held{*this, playing_};
    if (playing_) hold();
    return timed ? keys_.waitKeyUntil(deadline) : keys_.waitKey();
}

void PlayKeyboard::discardWaitingKeys() {
    arrived_.clear();
    passKey_.clear();
    keys_.discardWaitingKeys();
}

}  // namespace zep
