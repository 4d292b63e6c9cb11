#include "audio/SoundDevices.hpp"

#include "audio/AlsaToneDevice.hpp"
#include "audio/PcSpeakerOutput.hpp"
#include "audio/TimedToneDevice.hpp"

namespace zep {

namespace {

class SilentOutput final : public ToneOutput {
public:
    void sound(std::uint16_t /*divisor*/) override {}
    void silence() override {}
};

}  // namespace

std::unique_ptr<ToneSpeaker> openSystemSpeaker() {
    if (auto alsa = openAlsaToneDevice("default")) {
        return std::make_unique<ToneSpeaker>(std::move(alsa));
    }
    if (auto pcSpeaker = PcSpeakerOutput::open()) {
        return std::make_unique<ToneSpeaker>(
            std::make_unique<TimedToneDevice>(std::move(pcSpeaker), "PC speaker"));
    }
    return openSilentSpeaker();
}

std::unique_ptr<ToneSpeaker> openSilentSpeaker() {
    return std::make_unique<ToneSpeaker>(
        std::make_unique<TimedToneDevice>(std::make_unique<SilentOutput>(), "silent"));
}

}  // namespace zep
