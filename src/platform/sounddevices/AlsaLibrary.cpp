/*
 * Opens the ALSA library at run time and fills a table of function pointers from it. Loading goes
 * in a fixed order: the setter of the error handler and the whole table are resolved first, and
 * only then is the empty handler installed and the table returned by value. One mutex covers the
 * whole sequence, including the list of libraries already silenced.
 */
#include "sounddevices/AlsaLibrary.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace zep {

namespace {

void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*fmt*/, ...) {}

template <typename Function>
bool resolve(void* handle, const char* symbol, Function& function) {
    // A failed lookup leaves the pointer null, which is the sign of failure here.
    function = reinterpret_cast<Function>(dlsym(handle, symbol));
    return function != nullptr;
}

// Names each function once: a member that is not of its function's type does not compile.
#define ZEP_RESOLVE(member, function) \
    resolve<decltype(&(function))>(handle, #function, library.member)

bool resolveAll(void* handle, AlsaLibrary& library) {
    // The chain stops at the first missing symbol and leaves the later members null, so a table
    // from a failed call must not be used.
    return ZEP_RESOLVE(pcmOpen, snd_pcm_open) && ZEP_RESOLVE(pcmClose, snd_pcm_close) &&
           ZEP_RESOLVE(hwParamsSizeof, snd_pcm_hw_params_sizeof) &&
           ZEP_RESOLVE(hwParamsAny, snd_pcm_hw_params_any) &&
           ZEP_RESOLVE(hwParamsSetAccess, snd_pcm_hw_params_set_access) &&
           ZEP_RESOLVE(hwParamsSetFormat, snd_pcm_hw_params_set_format) &&
           ZEP_RESOLVE(hwParamsSetChannels, snd_pcm_hw_params_set_channels) &&
           ZEP_RESOLVE(hwParamsSetRateNear, snd_pcm_hw_params_set_rate_near) &&
           ZEP_RESOLVE(hwParamsSetPeriodSizeNear, snd_pcm_hw_params_set_period_size_near) &&
           ZEP_RESOLVE(hwParamsSetBufferSizeNear, snd_pcm_hw_params_set_buffer_size_near) &&
           ZEP_RESOLVE(hwParams, snd_pcm_hw_params) &&
           ZEP_RESOLVE(hwParamsGetPeriodSize, snd_pcm_hw_params_get_period_size) &&
           ZEP_RESOLVE(swParamsSizeof, snd_pcm_sw_params_sizeof) &&
           ZEP_RESOLVE(swParamsCurrent, snd_pcm_sw_params_current) &&
           ZEP_RESOLVE(swParamsSetStartThreshold, snd_pcm_sw_params_set_start_threshold) &&
           ZEP_RESOLVE(swParamsSetAvailMin, snd_pcm_sw_params_set_avail_min) &&
           ZEP_RESOLVE(swParamsGetBoundary, snd_pcm_sw_params_get_boundary) &&
           ZEP_RESOLVE(swParamsSetSilenceThreshold, snd_pcm_sw_params_set_silence_threshold) &&
           ZEP_RESOLVE(swParamsSetSilenceSize, snd_pcm_sw_params_set_silence_size) &&
           ZEP_RESOLVE(swParams, snd_pcm_sw_params) && ZEP_RESOLVE(pcmState, snd_pcm_state) &&
           ZEP_RESOLVE(pcmPrepare, snd_pcm_prepare) && ZEP_RESOLVE(pcmWritei, snd_pcm_writei) &&
           ZEP_RESOLVE(pcmRecover, snd_pcm_recover) && ZEP_RESOLVE(pcmDrop, snd_pcm_drop);
}

#undef ZEP_RESOLVE

}  // namespace

std::optional<AlsaLibrary> AlsaLibrary::load(const char* fileName) {
    // The error handler is set once per library, before its first use: setting it again would
    // race with the calls of a stream already running.
    static std::mutex loading;
    // A handle can serve as the key because dlopen gives the same one for a library that is still
    // loaded, and a handle listed here is never closed by its own load.
    static std::vector<void*> silenced;
    const std::lock_guard lock(loading);
    // RTLD_NOW makes a library with unresolved symbols fail here instead of in the middle of
    // playback.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    AlsaLibrary library{};
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
    if (!resolve(handle, "snd_lib_error_set_handler", setErrorHandler) ||
        !resolveAll(handle, library)) {
        // This gives back only the reference taken by this call; a library kept by an earlier
        // successful load stays mapped.
        dlclose(handle);
        return std::nullopt;
    }
    if (std::ranges::find(silenced, handle) == silenced.end()) {
        setErrorHandler(ignoreAlsaError);
        silenced.push_back(handle);
    }
    return library;
}

}  // namespace zep
