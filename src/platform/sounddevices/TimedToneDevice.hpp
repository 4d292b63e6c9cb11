#pragma once

#include <memory>
#include <thread>

#include "sounddevices/PipeTickSleep.hpp"
#include "tones/ToneDevice.hpp"

namespace zep {

// Ticks the player on a timer thread of its own and passes the tones and the ticks to an output.
// The timer alone paces the player, and so every wait of the game's thread: whatever the sound
// device does (slow, stuck or gone), the notes keep their time. It wakes only where the player
// changes (an entry starts, nears its end or ends), unless the output wants its ticks sooner.
class TimedToneDevice final : public ToneDevice {
public:
    explicit TimedToneDevice(std::unique_ptr<ToneOutput> output);
    ~TimedToneDevice() override;

    // The timer thread starts with the first note, or when the device is opened, whichever
    // comes first: a program's start does without it.
    void attach(SharedTonePlayer& player) override {
        player_ = &player;
        player.setTickSleep(&sleep_);
    }
    void startTicking() override;
    void detach() noexcept override;
    [[nodiscard]] std::string_view name() const override { return output_->name(); }

    void sound(std::uint16_t divisor) override { output_->sound(divisor); }
    void silence() override { output_->silence(); }
    void cut() override { output_->cut(); }
    void tickPassed() override { output_->tickPassed(); }
    [[nodiscard]] int ticksPerWake() const override { return output_->ticksPerWake(); }
    void openDevice() override {
        startTicking();
        output_->openDevice();
    }

private:
    static void run(SharedTonePlayer& player, const ToneOutput& output);

    std::unique_ptr<ToneOutput> output_;
    PipeTickSleep sleep_;  // the speaker closes the player before the device goes
    SharedTonePlayer* player_ = nullptr;
    std::thread thread_;  // started and joined by the game's thread
};

}  // namespace zep
