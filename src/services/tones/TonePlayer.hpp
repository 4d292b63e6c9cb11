#pragma once

#include <array>
#include <cstddef>

#include "tones/ToneEntry.hpp"
#include "tones/ToneOutput.hpp"

namespace zep {

// The queue of timed tones, sounded one after the other: each tick counts down the entry in
// hand, and when it runs out the next is taken (a note sounds, a rest silences); with the queue
// empty the speaker falls silent and the player stops. Not locked: SharedTonePlayer makes it
// safe to share with the thread that ticks it.
class TonePlayer {
public:
    static constexpr std::size_t kQueueCapacity = 38;

    explicit TonePlayer(ToneOutput& output) noexcept : output_(output) {}

    // Appends to the queue, counting a note entry in waitingNotes; false when the queue is full.
    bool append(const ToneEntry& entry) noexcept;
    // Idle to playing with the speaker silent; false when it was already playing.
    bool start() noexcept;
    // One tick of the player; returns whether it is still playing afterwards.
    bool tick() noexcept;
    // How many ticks may pass from now with nothing changing but the countdown of the entry in
    // hand: the last of them brings ticksLeft below 2 or takes the next entry. 0 when idle.
    [[nodiscard]] int ticksToNextChange() const noexcept;
    // Queue emptied, counters 0, sound cut at once, idle.
    void reset() noexcept;

    [[nodiscard]] bool playing() const noexcept { return playing_; }
    [[nodiscard]] int waitingNotes() const noexcept { return waitingNotes_; }
    [[nodiscard]] int ticksLeft() const noexcept { return ticksLeft_; }
    [[nodiscard]] std::size_t queued() const noexcept { return count_; }

private:
    void takeFront() noexcept;

    ToneOutput& output_;
    std::array<ToneEntry, kQueueCapacity> queue_{};
    std::size_t front_ = 0;
    std::size_t count_ = 0;
    int waitingNotes_ = 0;
    int ticksLeft_ = 0;
    bool playing_ = false;
};

}  // namespace zep
