#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zep {

// One tick of the tone player as a sample stream sees it: the tone that sounded during it (0 for
// silence), or a cut, which throws away whatever the device still holds.
struct TickRecord {
    std::uint16_t divisor = 0;
    bool cut = false;
};

// The ticks on their way from the player (one producer at a time, under the player's lock) to
// the thread that writes the samples (one consumer). The producer never waits: a full ring drops
// the record and remembers it, and the consumer then starts afresh from what comes next.
class TickRing {
public:
    static constexpr std::size_t kCapacity = 1024;

    bool push(TickRecord record) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
            overflowed_.store(true, std::memory_order_relaxed);
            return false;
        }
        records_[tail % kCapacity] = record;
        tail_.store(tail + 1, std::memory_order_release);
        wake();
        return true;
    }

    // The consumer's side.
    std::optional<TickRecord> pop() noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        const TickRecord record = records_[head % kCapacity];
        head_.store(head + 1, std::memory_order_release);
        return record;
    }
    [[nodiscard]] std::size_t pending() const noexcept {
        return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_relaxed);
    }
    // Throws away what is pending; true when records were lost to a full ring since last time.
    bool discard() noexcept {
        head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
        return overflowed_.exchange(false, std::memory_order_relaxed);
    }
    [[nodiscard]] bool overflowed() const noexcept {
        return overflowed_.load(std::memory_order_relaxed);
    }

    // Wake-ups: read the count before looking at the ring, then sleep until it moves, so that a
    // record pushed in between is never slept through.
    [[nodiscard]] std::uint32_t wakeCount() const noexcept {
        return wakes_.load(std::memory_order_acquire);
    }
    void sleepPast(std::uint32_t seen) const noexcept {
        wakes_.wait(seen, std::memory_order_acquire);
    }
    void wake() noexcept {
        wakes_.fetch_add(1, std::memory_order_release);
        wakes_.notify_all();
    }

private:
    std::array<TickRecord, kCapacity> records_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
    std::atomic<bool> overflowed_{false};
    std::atomic<std::uint32_t> wakes_{0};
};

}  // namespace zep
