#pragma once

#include <memory>
#include <string>
#include <thread>

#include "sound/ToneDevice.hpp"

namespace zep {

// Ticks the player on a timer thread of its own and passes the tones to an output that keeps
// its own time (the PC speaker) or none (silence).
class TimedToneDevice final : public ToneDevice {
public:
    TimedToneDevice(std::unique_ptr<ToneOutput> output, std::string name);
    ~TimedToneDevice() override;

    void attach(SharedTonePlayer& player) override;
    void detach() noexcept override;
    [[nodiscard]] std::string_view name() const override { return name_; }

    void sound(std::uint16_t divisor) override { output_->sound(divisor); }
    void silence() override { output_->silence(); }
    void cut() override { output_->cut(); }

private:
    static void run(SharedTonePlayer& player);

    std::unique_ptr<ToneOutput> output_;
    std::string name_;
    std::thread thread_;
};

}  // namespace zep
