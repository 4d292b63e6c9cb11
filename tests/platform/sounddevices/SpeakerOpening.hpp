#pragma once

#include <chrono>
#include <thread>

#include "tones/ToneSpeaker.hpp"

namespace zep {

// The system speaker opens its device on a thread of its own; a test that needs the device
// waits for the choice (false if none was made in time).
inline bool waitForDevice(const ToneSpeaker& speaker,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (speaker.deviceName() == "opening") {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zep
