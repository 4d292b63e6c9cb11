#include "sounddevices/TimedToneDevice.hpp"

#include <chrono>
#include <cstdint>
#include <utility>

#include "system/Signals.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {

TimedToneDevice::TimedToneDevice(std::unique_ptr<ToneOutput> output) : output_(std::move(output)) {}

TimedToneDevice::~TimedToneDevice() {
    detach();
}

void TimedToneDevice::startTicking() {
    if (player_ == nullptr || thread_.joinable()) return;
    thread_ = std::thread([player = player_, output = output_.get()] {
        keepProcessSignalsFromThisThread();
        run(*player, *output);
    });
}

void TimedToneDevice::detach() noexcept {
    if (thread_.joinable()) thread_.join();
}

void TimedToneDevice::run(SharedTonePlayer& player, const ToneOutput& output) {
    while (player.awaitTicks()) {
        // Every deadline counts from the start: a late wake-up shortens the next run instead of
        // shifting all that follow. The thread sleeps from one change of the player to the next,
        // or as long as the output lets it.
        const auto start = std::chrono::steady_clock::now();
        std::int64_t ticks = 0;
        for (;;) {
            const SharedTonePlayer::TickRun run = player.nextRun(output.ticksPerWake());
            if (run.ticks == 0) break;
            ticks += run.ticks;
            if (!player.sleepThrough(run, start + tickLength(ticks)) || !player.tick(run)) break;
        }
    }
}

}  // namespace zep
