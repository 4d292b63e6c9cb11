#pragma once

#include <memory>

#include "sound/ToneSpeaker.hpp"

namespace zep {

// The speaker of this system: ALSA's default PCM, else the PC speaker, else a silent one whose
// timer still keeps the notes' timing.
std::unique_ptr<ToneSpeaker> openSystemSpeaker();

// A speaker that opens no sound device at all: its timer keeps the notes' timing exactly as a
// sounding one would, so playing without sound changes nothing else.
std::unique_ptr<ToneSpeaker> openSilentSpeaker();

}  // namespace zep
