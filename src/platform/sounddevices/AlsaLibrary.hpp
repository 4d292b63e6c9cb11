#pragma once

#include <alsa/asoundlib.h>

#include <optional>

namespace zep {

// The functions of ALSA that a playback stream calls, taken from the library at run time rather
// than linked: a machine without it, or a game that plays silently, never maps it. The types come
// from ALSA's own declarations, so every call is checked as if it were linked.
struct AlsaLibrary {
    decltype(&snd_pcm_open) pcmOpen;
    decltype(&snd_pcm_close) pcmClose;
    decltype(&snd_pcm_hw_params_sizeof) hwParamsSizeof;
    decltype(&snd_pcm_hw_params_any) hwParamsAny;
    decltype(&snd_pcm_hw_params_set_access) hwParamsSetAccess;
    decltype(&snd_pcm_hw_params_set_format) hwParamsSetFormat;
    decltype(&snd_pcm_hw_params_set_channels) hwParamsSetChannels;
    decltype(&snd_pcm_hw_params_set_rate_near) hwParamsSetRateNear;
    decltype(&snd_pcm_hw_params_set_period_size_near) hwParamsSetPeriodSizeNear;
    decltype(&snd_pcm_hw_params_set_buffer_size_near) hwParamsSetBufferSizeNear;
    decltype(&snd_pcm_hw_params) hwParams;
    decltype(&snd_pcm_hw_params_get_period_size) hwParamsGetPeriodSize;
    decltype(&snd_pcm_sw_params_sizeof) swParamsSizeof;
    decltype(&snd_pcm_sw_params_current) swParamsCurrent;
    decltype(&snd_pcm_sw_params_set_start_threshold) swParamsSetStartThreshold;
    decltype(&snd_pcm_sw_params_set_avail_min) swParamsSetAvailMin;
    decltype(&snd_pcm_sw_params_get_boundary) swParamsGetBoundary;
    decltype(&snd_pcm_sw_params_set_silence_threshold) swParamsSetSilenceThreshold;
    decltype(&snd_pcm_sw_params_set_silence_size) swParamsSetSilenceSize;
    decltype(&snd_pcm_sw_params) swParams;
    decltype(&snd_pcm_state) pcmState;
    decltype(&snd_pcm_prepare) pcmPrepare;
    decltype(&snd_pcm_writei) pcmWritei;
    decltype(&snd_pcm_recover) pcmRecover;
    decltype(&snd_pcm_drop) pcmDrop;

    // Loads `fileName` and resolves every function above, or gives none when the library or any
    // one of them is missing. The library's own error messages are silenced before anything else
    // of it runs, since they would land on the game's screen. A library once loaded stays for the
    // rest of the process: a stream's thread left behind by a device that would not close, or a
    // plugin's, may still be running in it.
    static std::optional<AlsaLibrary> load(const char* fileName);
};

}  // namespace zep
