/*
 * Stacks each speaker in three layers: a ToneSpeaker over a TimedToneDevice, whose timer thread
 * paces the notes, over the output that sounds them or stays silent.
 */
#include "sounddevices/SoundDevices.hpp"

#include "sounddevices/SystemToneOutput.hpp"
#include "sounddevices/TimedToneDevice.hpp"

namespace zep {

namespace {

// Overrides neither cut() nor ticksPerWake(), so the timer wakes at the base class's pace.
class SilentOutput final : public ToneOutput {
public:
    void sound(std::uint16_t /*divisor*/) override {}
    void silence() override {}
    [[nodiscard]] std::string_view name() const override { return "silent"; }
};

}  // namespace

std::unique_ptr<ToneSpeaker> openSystemSpeaker(const SystemSound& sound) {
    auto speaker = std::make_unique<ToneSpeaker>(std::make_unique<TimedToneDevice>(
        std::make_unique<SystemToneOutput>(sound.pcmName, sound.alsaLibrary)));
    // Otherwise the output stays at "opening" until openDevice() is called.
    if (!sound.openWhenAsked) speaker->openDevice();
    return speaker;
}

std::unique_ptr<ToneSpeaker> openSilentSpeaker() {
    return std::make_unique<ToneSpeaker>(
        std::make_unique<TimedToneDevice>(std::make_unique<SilentOutput>()));
}

}  // namespace zep
