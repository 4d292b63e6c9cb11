#pragma once

#include "sound/SharedTonePlayer.hpp"
#include "sound/ToneOutput.hpp"

namespace zep {

// A sound output together with the time base that ticks the player feeding it.
class ToneDevice : public ToneOutput {
public:
    // Begins serving the player's ticks, on a thread of the device's own.
    virtual void attach(SharedTonePlayer& player) = 0;
    // Ends that thread; the player has been closed before.
    virtual void detach() noexcept = 0;
    // Holds the game's thread until the wait is over while the ticks go on.
    virtual void waitUntil(SharedTonePlayer& player, ToneWait wait) { player.waitUntil(wait); }
};

}  // namespace zep
