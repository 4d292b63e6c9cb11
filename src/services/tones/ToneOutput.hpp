#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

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
    // One tick of a playing player has passed with the tone last set; an output that renders
    // the ticks as samples counts them, one that holds its tone by itself ignores them.
    virtual void tickPassed() {}
    // How many ticks may be passed at once, in one wake-up of the tick source: an output that
    // renders every tick in time as it passes needs them one by one; one that holds its tone
    // needs them only where the tone changes.
    [[nodiscard]] virtual int ticksPerWake() const { return std::numeric_limits<int>::max(); }
    // Opens the device behind the output where that waits to be asked for; called once the first
    // screen is out, so that no device competes with it. Nothing for an output that is ready.
    virtual void openDevice() {}
    // What the sound goes through, for reports and tests.
    [[nodiscard]] virtual std::string_view name() const = 0;
};

}  // namespace zep
