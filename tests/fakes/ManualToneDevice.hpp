#pragma once

#include <stdexcept>
#include <string_view>

#include "fakes/RecordingToneOutput.hpp"
#include "tones/ToneDevice.hpp"

namespace zep::fakes {

// A tone device whose ticks come only when the test asks, or while the game's thread waits: a
// wait ticks on the caller's thread until it is over. Events are stamped with the tick number
// (1 for the first tick; 0 before any).
class ManualToneDevice : public ToneDevice {
public:
    void attach(SharedTonePlayer& player) override { player_ = &player; }
    void detach() noexcept override {}
    [[nodiscard]] std::string_view name() const override { return "manual"; }

    void waitUntil(SharedTonePlayer& player, ToneWait wait) override {
        const long limit = now_ + kWaitLimit;
        while (!player.satisfied(wait)) {
            if (now_ == limit) throw std::logic_error("the wait would never end");
            advance(1);
        }
    }

    // Time passes by n tick periods, whether or not the player is playing.
    void advance(long n) {
        for (long i = 0; i < n; ++i) {
            ++now_;
            player_->tick();
        }
    }

    // Ticks until the player stops.
    void runOut() { waitUntil(*player_, ToneWait::Idle); }

    [[nodiscard]] long ticks() const { return now_; }

    void sound(std::uint16_t divisor) override { output_.sound(divisor); }
    void silence() override { output_.silence(); }
    void cut() override { output_.cut(); }
    [[nodiscard]] const std::vector<ToneEvent>& events() const { return output_.events; }
    [[nodiscard]] std::vector<std::uint16_t> tones() const { return output_.tones(); }

private:
    static constexpr long kWaitLimit = 10'000'000;

    class StampedOutput : public RecordingToneOutput {
    public:
        explicit StampedOutput(const long& clock) : clock_(clock) {}

    protected:
        [[nodiscard]] long now() const override { return clock_; }

    private:
        const long& clock_;
    };

    SharedTonePlayer* player_ = nullptr;
    long now_ = 0;
    StampedOutput output_{now_};
};

}  // namespace zep::fakes
