#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tones/ToneOutput.hpp"

namespace zep {

// The system's sound: ALSA's PCM, else the PC speaker, else none, opened on a thread of its own
// so that neither the banner nor play ever waits for it (a sound server can take tens of
// milliseconds to open, a frozen one half a minute). With ALSA the ticks go as samples to that
// thread, which writes them without blocking; a device that falls behind loses what it would not
// take, never the game's time.
class SystemToneOutput final : public ToneOutput {
public:
    // How long the end of the program waits for the device to close before leaving without it.
    static constexpr std::chrono::milliseconds kCloseWait{200};

    // Nothing is opened, nor is the thread started, before openDevice().
    SystemToneOutput(std::string pcmName, std::string alsaLibrary);
    SystemToneOutput(const SystemToneOutput&) = delete;
    SystemToneOutput& operator=(const SystemToneOutput&) = delete;
    ~SystemToneOutput() override;

    void sound(std::uint16_t divisor) override;
    void silence() override;
    void cut() override;
    void tickPassed() override;
    [[nodiscard]] int ticksPerWake() const override;
    // Starts the device's thread, which loads ALSA and opens the PCM; once only.
    void openDevice() override;
    // "opening" until a device has been chosen.
    [[nodiscard]] std::string_view name() const override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;  // also held by the device's thread, which may outlive this
    std::string pcmName_;
    std::string alsaLibrary_;
    std::thread thread_;
    std::uint16_t tone_ = 0;  // under the player's lock
};

}  // namespace zep
