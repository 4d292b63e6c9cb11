#include "sounddevices/TimedToneDevice.hpp"

#include <utility>

#include "sounddevices/FractionalStep.hpp"
#include "system/MonotonicTime.hpp"
#include "system/Signals.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {

TimedToneDevice::TimedToneDevice(std::unique_ptr<ToneOutput> output) : output_(std::move(output)) {}

TimedToneDevice::~TimedToneDevice() {
    detach();
}

void TimedToneDevice::startTicking() {
    if (player_ == nullptr || thread_.joinable()) return;
    thread_ = std::thread([player = player_] {
        keepProcessSignalsFromThisThread();
        run(*player);
    });
}

void TimedToneDevice::detach() noexcept {
    if (thread_.joinable()) thread_.join();
}

void TimedToneDevice::run(SharedTonePlayer& player) {
    while (player.awaitTicks()) {
        // Absolute deadlines: a late wake-up shortens the next period instead of shifting all
        // that follow.
        FractionalStep period(kTimerClocksPerTick * kNanosecondsPerSecond, kTimerClockHz);
        std::uint64_t deadline = monotonicNow();
        do {
            deadline += period.next();
            sleepUntil(deadline);
        } while (player.tick());
    }
}

}  // namespace zep
