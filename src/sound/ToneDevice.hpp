#pragma once

#include <string_view>

#include "sound/SharedTonePlayer.hpp"
#include "sound/ToneOutput.hpp"

namespace zep {

// A sound output together with the time base that ticks the player feeding it: the ALSA stream
// renders the ticks as samples, the PC speaker and silence tick on a timer.
class ToneDevice : public ToneOutput {
public:
    // Begins serving the player's ticks, on a thread of the device's own.
    virtual void attach(SharedTonePlayer& player) = 0;
    // Ends that thread; the player has been closed before.
    virtual void detach() noexcept = 0;
    // Holds the game's thread until the wait is over while the ticks go on.
    virtual void waitUntil(SharedTonePlayer& player, ToneWait wait) { player.waitUntil(wait); }
    [[nodiscard]] virtual std::string_view name() const = 0;
};

}  // namespace zep
