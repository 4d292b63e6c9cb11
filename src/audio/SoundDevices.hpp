#pragma once

#include <memory>

#include "sound/ToneSpeaker.hpp"

namespace zep {

// The speaker of this system: ALSA's PCM (the default one unless named), else the PC speaker,
// else a silent one. It returns at once: the device is opened on a thread of its own, and the
// notes keep their timing on the speaker's own timer whatever the device does.
std::unique_ptr<ToneSpeaker> openSystemSpeaker(const char* pcmName = "default");

// A speaker that opens no sound device at all: its timer keeps the notes' timing exactly as a
// sounding one would, so playing without sound changes nothing else.
std::unique_ptr<ToneSpeaker> openSilentSpeaker();

}  // namespace zep
