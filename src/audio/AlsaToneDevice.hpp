#pragma once

#include <memory>

#include "sound/ToneDevice.hpp"

namespace zep {

// A tone device that plays through an ALSA PCM ("default" is whatever the desktop's sound server
// or the system routes it to), or none when the PCM cannot be opened and set up. ALSA's own
// error messages are silenced first, since they would land on the game's screen.
std::unique_ptr<ToneDevice> openAlsaToneDevice(const char* pcmName);

}  // namespace zep
