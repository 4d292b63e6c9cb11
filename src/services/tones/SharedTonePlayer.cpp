/*
 * Guards one tone player with a mutex between the thread that queues notes and the thread that
 * ticks them; the helpers ending in Locked expect the mutex to be held. startIfIdle starts the
 * player, and releaseTicks then sets ticking_, which lets awaitTicks return. The tick thread can
 * then repeat nextRun, sleepThrough and tick(run) until the player stops. changed_ wakes waits on
 * the queue's state, released_ wakes the tick side, and epoch_ marks runs taken before a reset or
 * close as out of date.
 */
#include "tones/SharedTonePlayer.hpp"

#include <algorithm>

namespace zep {

bool SharedTonePlayer::append(const ToneEntry& entry) {
    const std::lock_guard lock(mutex_);
    return player_.append(entry);
}

bool SharedTonePlayer::startIfIdle() {
    const std::lock_guard lock(mutex_);
    return player_.start();
}

void SharedTonePlayer::releaseTicks() {
    const std::lock_guard lock(mutex_);
    if (!player_.playing() || ticking_) return;
    ticking_ = true;
    released_.notify_all();
}

void SharedTonePlayer::reset() {
    const std::lock_guard lock(mutex_);
    player_.reset();
    ticking_ = false;
    // The new epoch ends a run already handed out, even if the player is started and released
    // again before the sleeping tick thread wakes.
    ++epoch_;
    changed_.notify_all();
    released_.notify_all();
    if (sleep_ != nullptr) sleep_->interrupt();
}

bool SharedTonePlayer::satisfied(ToneWait wait) const {
    const std::lock_guard lock(mutex_);
    return satisfiedLocked(wait);
}

void SharedTonePlayer::waitUntil(ToneWait wait) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return satisfiedLocked(wait); });
}

bool SharedTonePlayer::awaitTicks() {
    std::unique_lock lock(mutex_);
    // Closing wins over ticking: once closed, the wait ends at once with false, even if ticks are
    // released.
    released_.wait(lock, [&] { return closed_ || ticking_; });
    return !closed_;
}

bool SharedTonePlayer::tick() {
    const std::lock_guard lock(mutex_);
    return tickLocked(1);
}

SharedTonePlayer::TickRun SharedTonePlayer::nextRun(int limit) const {
    const std::lock_guard lock(mutex_);
    if (!ticking_ || closed_) return {0, epoch_};
    // The lower bound of 1 keeps a ticking player moving, as a run of 0 ticks stands for one that
    // is not ticking.
    return {std::max(1, std::min(limit, player_.ticksToNextChange())), epoch_};
}

void SharedTonePlayer::setTickSleep(TickSleep* sleep) {
    const std::lock_guard lock(mutex_);
    sleep_ = sleep;
}

bool SharedTonePlayer::sleepThrough(const TickRun& run,
                                    std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (sleep_ == nullptr) {
        // wait_until returns the predicate's last value, so reaching the deadline with the epoch
        // unchanged gives true.
        return !released_.wait_until(lock, deadline, [&] { return epoch_ != run.epoch; });
    }
    // The sleep runs unlocked: a reset that comes after the epoch was read interrupts it, and
    // an interruption left over from an earlier run only costs one more turn of the loop.
    TickSleep& sleep = *sleep_;
    for (;;) {
        if (epoch_ != run.epoch) return false;
        // The remaining time is worked out anew on each turn, so a sleep that ends early only
        // leads to a shorter one.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return true;
        lock.unlock();
        sleep.sleepFor(left);
        lock.lock();
    }
}

bool SharedTonePlayer::tick(const TickRun& run) {
    const std::lock_guard lock(mutex_);
    // Comparing and ticking under one lock keeps a reset from slipping in between; an outdated run
    // ticks nothing.
    return epoch_ == run.epoch && tickLocked(run.ticks);
}

bool SharedTonePlayer::tickLocked(int ticks) {
    if (!ticking_ || closed_) return false;
    const std::size_t queuedBefore = player_.queued();
    bool playing = true;
    for (int i = 0; i < ticks && playing; ++i)
        playing = player_.tick();
    // Clearing the flag makes awaitTicks block again until the next releaseTicks.
    if (!playing) ticking_ = false;
    // Every wait depends on the queue length, ticksLeft below 2 or the player stopping; the
    // hundreds of ticks in between wake nobody.
    if (!playing || player_.queued() != queuedBefore || player_.ticksLeft() < 2) {
        changed_.notify_all();
    }
    return playing;
}

void SharedTonePlayer::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    ++epoch_;
    released_.notify_all();
    if (sleep_ != nullptr) sleep_->interrupt();
}

SharedTonePlayer::State SharedTonePlayer::state() const {
    const std::lock_guard lock(mutex_);
    return {player_.playing(), ticking_, player_.waitingNotes(), player_.ticksLeft(),
            player_.queued()};
}

bool SharedTonePlayer::satisfiedLocked(ToneWait wait) const noexcept {
    switch (wait) {
        case ToneWait::RoomInQueue:
            return player_.queued() < TonePlayer::kQueueCapacity;
        case ToneWait::Foreground:
            return player_.waitingNotes() < 2 && player_.ticksLeft() < 2;
        case ToneWait::Idle:
            return !player_.playing();
    }
    // Reached only with a value outside the enumeration; true keeps such a wait from blocking.
    return true;
}

}  // namespace zep
