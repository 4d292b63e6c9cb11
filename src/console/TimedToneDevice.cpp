/*
 * Ticks the attached player at the timer's rate on a thread that attach() starts at once. run()
 * alternates between awaitTicks() and a run of ticks, and detach() blocks until awaitTicks() has
 * returned false and the thread has ended.
 */
#include "console/TimedToneDevice.hpp"

#include <cerrno>
#include <ctime>
#include <utility>

#include "console/FractionalStep.hpp"
#include "console/ToneEntry.hpp"

namespace zep {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Monotonic time, which no change of the time of day moves.
std::uint64_t monotonicNow() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec);
}

void sleepUntil(std::uint64_t deadline) noexcept {
    const timespec at{static_cast<std::time_t>(deadline / kNanosecondsPerSecond),
                      static_cast<long>(deadline % kNanosecondsPerSecond)};
    // A signal cuts the sleep short; as the deadline is absolute, the same value serves again
    // without working out the rest.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace

TimedToneDevice::TimedToneDevice(std::unique_ptr<ToneOutput> output, std::string name)
    : output_(std::move(output)), name_(std::move(name)) {}

TimedToneDevice::~TimedToneDevice() {
    detach();
}

void TimedToneDevice::attach(SharedTonePlayer& player) {
    // The thread keeps a reference, so the player must live until detach() has joined.
    thread_ = std::thread([&player] { run(player); });
}

void TimedToneDevice::detach() noexcept {
    if (thread_.joinable()) thread_.join();
}

void TimedToneDevice::run(SharedTonePlayer& player) {
    while (player.awaitTicks()) {
        // Absolute deadlines: a late wake-up shortens the next period instead of shifting all
        // that follow.
        FractionalStep period(kTimerClocksPerTick * kNanosecondsPerSecond, kTimerClockHz);
        // Each run counts from the present, so time spent waiting is not made up with a burst of
        // ticks.
        std::uint64_t deadline = monotonicNow();
        do {
            deadline += period.next();
            sleepUntil(deadline);
        } while (player.tick());
    }
}

}  // namespace zep
