#pragma once

#include <cstdint>

namespace zep {

// Where the tone player's square wave goes. Called with the player's lock held, so no call may
// block or allocate.
class ToneOutput {
public:
    ToneOutput() = default;
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;
    virtual ~ToneOutput() = default;

    // Sounds kTimerClockHz / divisor Hz until told otherwise.
    virtual void sound(std::uint16_t divisor) = 0;
    virtual void silence() = 0;
    // Stops at once, dropping whatever the device still holds: a reset, not the end of an entry.
    virtual void cut() { silence(); }
};

}  // namespace zep
