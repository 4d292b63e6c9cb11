/*
 * Both speakers are built as the same ownership chain, a speaker over a timed device over an
 * output, and differ only in that innermost output.
 */
#include "audio/SoundDevices.hpp"

#include "audio/SystemToneOutput.hpp"
#include "audio/TimedToneDevice.hpp"

namespace zep {

namespace {

class SilentOutput final : public ToneOutput {
public:
    // Ignoring the tone loses no timing, since the timed device ticks the player on its own
    // thread.
    void sound(std::uint16_t /*divisor*/) override {}
    void silence() override {}
    [[nodiscard]] std::string_view name() const override { return "silent"; }
};

}  // namespace

std::unique_ptr<ToneSpeaker> openSystemSpeaker(const char* pcmName) {
    return std::make_unique<ToneSpeaker>(
        std::make_unique<TimedToneDevice>(std::make_unique<SystemToneOutput>(pcmName)));
}

std::unique_ptr<ToneSpeaker> openSilentSpeaker() {
    return std::make_unique<ToneSpeaker>(
        std::make_unique<TimedToneDevice>(std::make_unique<SilentOutput>()));
}

}  // namespace zep
