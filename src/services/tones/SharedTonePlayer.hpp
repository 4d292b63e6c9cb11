#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "tones/TickSleep.hpp"
#include "tones/TonePlayer.hpp"

namespace zep {

// What the game's thread waits for.
enum class ToneWait : std::uint8_t {
    RoomInQueue,  // the tone queue has room for one more entry
    Foreground,   // waitingNotes and ticksLeft are both below 2
    Idle,         // the player has stopped
};

// The tone player shared by the game's thread and the thread that ticks it. One mutex makes the
// appending of an entry and the player's taking of one exclude each other; the game's waits sleep
// on a condition that the ticks signal only when a wait may have ended.
class SharedTonePlayer {
public:
    struct State {
        bool playing = false;
        bool ticking = false;
        int waitingNotes = 0;
        int ticksLeft = 0;
        std::size_t queued = 0;
    };

    explicit SharedTonePlayer(ToneOutput& output) noexcept : player_(output) {}

    // The game's side.
    bool append(const ToneEntry& entry);
    // Starts an idle player with its ticks held until releaseTicks(), so that the starting call
    // can make its first wait check before the first entry is taken. False when already playing.
    bool startIfIdle();
    void releaseTicks();
    void reset();
    [[nodiscard]] bool satisfied(ToneWait wait) const;
    void waitUntil(ToneWait wait);

    // A stretch of ticks the source may sleep through in one wait: nothing but the countdown of
    // the entry in hand changes before its last tick. `epoch` tells whether a reset or a close
    // came in between.
    struct TickRun {
        int ticks = 0;
        std::uint64_t epoch = 0;
    };

    // The tick source's side. Its sleep, which every reset and the close interrupt; without one,
    // sleepThrough waits on a condition variable.
    void setTickSleep(TickSleep* sleep);
    // Blocks until the player is playing with its ticks released; false
    // once closed.
    bool awaitTicks();
    // One tick; false when the player has stopped (or was reset), and the source should go back
    // to awaitTicks.
    bool tick();
    // The next run of at most `limit` ticks; none (0 ticks) when the player is not ticking.
    [[nodiscard]] TickRun nextRun(int limit) const;
    // Sleeps until the deadline, the time of the run's last tick; false when a reset or a close
    // ended the run before it.
    bool sleepThrough(const TickRun& run, std::chrono::steady_clock::time_point deadline);
    // The run's ticks at once, as many calls of tick(); false when the player has stopped or the
    // run was overtaken by a reset.
    bool tick(const TickRun& run);
    void close();

    [[nodiscard]] State state() const;

private:
    [[nodiscard]] bool satisfiedLocked(ToneWait wait) const noexcept;
    bool tickLocked(int ticks);

    mutable std::mutex mutex_;
    std::condition_variable changed_;   // a wait of the game's thread may have ended
    std::condition_variable released_;  // ticks may run, or the player was reset or closed
    TonePlayer player_;
    TickSleep* sleep_ = nullptr;
    std::uint64_t epoch_ = 0;  // counts resets and the close
    bool ticking_ = false;
    bool closed_ = false;
};

}  // namespace zep
