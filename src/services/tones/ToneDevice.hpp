#pragma once

#include "tones/SharedTonePlayer.hpp"
#include "tones/ToneOutput.hpp"

namespace zep {

// A sound output together with the time base that ticks the player feeding it.
class ToneDevice : public ToneOutput {
public:
    // The player whose ticks the device serves, on a thread of its own.
    virtual void attach(SharedTonePlayer& player) = 0;
    // Called by the game's thread whenever it has started the player: a device that starts its
    // tick source only once it is needed does so here.
    virtual void startTicking() {}
    // Ends that thread; the player has been closed before.
    virtual void detach() noexcept = 0;
    // Holds the game's thread until the wait is over while the ticks go on.
    virtual void waitUntil(SharedTonePlayer& player, ToneWait wait) { player.waitUntil(wait); }
};

}  // namespace zep
