#pragma once

#include <memory>

#include "sound/ToneSpeaker.hpp"

namespace zep {

// The speaker of this system: ALSA's default PCM, else the PC speaker, else a silent one whose
// timer still keeps the notes' timing.
std::unique_ptr<ToneSpeaker> openSystemSpeaker();

}  // namespace zep
