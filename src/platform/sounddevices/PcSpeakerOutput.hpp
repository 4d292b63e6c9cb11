#pragma once

#include <memory>

#include "tones/ToneOutput.hpp"

namespace zep {

// The Linux PC-speaker input device: each tone is one sound event with its frequency in hertz.
class PcSpeakerOutput final : public ToneOutput {
public:
    // Takes ownership of a descriptor open for writing on the device.
    explicit PcSpeakerOutput(int fd) noexcept;
    PcSpeakerOutput(const PcSpeakerOutput&) = delete;
    PcSpeakerOutput& operator=(const PcSpeakerOutput&) = delete;
    // Silences the speaker and closes the descriptor.
    ~PcSpeakerOutput() override;

    void sound(std::uint16_t divisor) override;
    void silence() override { sendTone(0); }
    [[nodiscard]] std::string_view name() const override { return "PC speaker"; }

    // The first writable PC-speaker device, or none.
    static std::unique_ptr<PcSpeakerOutput> open();

private:
    void sendTone(int hertz) noexcept;

    int fd_;
};

}  // namespace zep
