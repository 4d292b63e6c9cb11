/*
 * Keeps waiting tones in a ring buffer: append fills the back, and tick, once start has run,
 * drains the front through takeFront, which switches the output.
 */
#include "tones/TonePlayer.hpp"

namespace zep {

bool TonePlayer::append(const ToneEntry& entry) noexcept {
    if (count_ == kQueueCapacity) return false;
    queue_[(front_ + count_) % kQueueCapacity] = entry;
    ++count_;
    if (entry.kind == ToneEntry::Kind::Note) ++waitingNotes_;
    return true;
}

bool TonePlayer::start() noexcept {
    if (playing_) return false;
    playing_ = true;
    output_.silence();
    return true;
}

bool TonePlayer::tick() noexcept {
    if (!playing_) return false;
    // Zero means no entry is in hand, so the first tick after start takes one at once; an entry of
    // 3 ticks gives way on the third tick after that.
    if (ticksLeft_ == 0 || --ticksLeft_ == 0) {
        if (count_ == 0) {
            output_.silence();
            playing_ = false;
            return false;
        }
        takeFront();
    }
    output_.tickPassed();
    return true;
}

int TonePlayer::ticksToNextChange() const noexcept {
    if (!playing_) return 0;
    // With 5 left, 4 ticks count down to 1 and the fifth takes the next entry.
    return ticksLeft_ >= 2 ? ticksLeft_ - 1 : 1;
}

void TonePlayer::reset() noexcept {
    front_ = 0;
    count_ = 0;
    waitingNotes_ = 0;
    ticksLeft_ = 0;
    playing_ = false;
    output_.cut();
}

// Needs a non-empty queue, or count_ would wrap; tick checks this first.
void TonePlayer::takeFront() noexcept {
    const ToneEntry entry = queue_[front_];
    front_ = (front_ + 1) % kQueueCapacity;
    --count_;
    ticksLeft_ = entry.ticks;
    if (entry.kind == ToneEntry::Kind::Note) {
        --waitingNotes_;
        output_.sound(entry.divisor);
    } else {
        output_.silence();
    }
}

}  // namespace zep
