#pragma once

#include <memory>
#include <string>

#include "tones/ToneSpeaker.hpp"

namespace zep {

// Where the system speaker looks for its sound, and when.
struct SystemSound {
    // The ALSA PCM tried first ("default" is whatever the desktop's sound server or the system
    // routes it to).
    std::string pcmName = "default";
    // The ALSA library (its file name as its package installs it), loaded when the device is
    // opened; without it, the PC speaker or silence.
    std::string alsaLibrary = "libasound.so.2";
    // Opens the device only when the speaker's openDevice() is called (the game does so once its
    // first screen is out) rather than at once.
    bool openWhenAsked = false;
};

// The speaker of this system: ALSA's PCM, else the PC speaker, else a silent one. It returns at
// once: the device is opened on a thread of its own, and the notes keep their timing on the
// speaker's own timer whatever the device does, also before it is opened.
std::unique_ptr<ToneSpeaker> openSystemSpeaker(const SystemSound& sound = {});

// A speaker that opens no sound device at all: its timer keeps the notes' timing exactly as a
// sounding one would, so playing without sound changes nothing else.
std::unique_ptr<ToneSpeaker> openSilentSpeaker();

}  // namespace zep
