#include "sounddevices/AlsaStream.hpp"

#include <cerrno>
#include <cstddef>

namespace zep {

namespace {

constexpr unsigned kWantedRate = 48000;
constexpr snd_pcm_uframes_t kWantedPeriod = 256;
// A stream that starts is first given this many periods of silence (21 ms at 48 kHz): the
// samples come at the pace of the ticks, and this reserve covers a late tick and a sound server
// that reads ahead or is itself late. Less loses samples through a sound server on a busy machine.
constexpr snd_pcm_uframes_t kLeadPeriods = 4;
// Room for the lead and for a stream thread that falls behind for a while.
constexpr snd_pcm_uframes_t kWantedBuffer = 16 * kWantedPeriod;

// Room for ALSA's parameter records, whose size only the library knows, aligned as for any type.
struct ParameterSpace {
    explicit ParameterSpace(std::size_t bytes)
        : words((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
    template <typename Record>
    Record* as() {
        return reinterpret_cast<Record*>(words.data());
    }
    std::vector<std::max_align_t> words;
};

bool setHardware(const AlsaLibrary& alsa, snd_pcm_t* pcm, unsigned& rate,
                 snd_pcm_uframes_t& period) {
    ParameterSpace space(alsa.hwParamsSizeof());
    auto* hw = space.as<snd_pcm_hw_params_t>();
    rate = kWantedRate;
    period = kWantedPeriod;
    snd_pcm_uframes_t buffer = kWantedBuffer;
    return alsa.hwParamsAny(pcm, hw) >= 0 &&
           alsa.hwParamsSetAccess(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           alsa.hwParamsSetFormat(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
           alsa.hwParamsSetChannels(pcm, hw, 1) >= 0 &&
           alsa.hwParamsSetRateNear(pcm, hw, &rate, nullptr) >= 0 &&
           alsa.hwParamsSetPeriodSizeNear(pcm, hw, &period, nullptr) >= 0 &&
           alsa.hwParamsSetBufferSizeNear(pcm, hw, &buffer) >= 0 && alsa.hwParams(pcm, hw) >= 0 &&
           alsa.hwParamsGetPeriodSize(hw, &period, nullptr) >= 0 && rate > 0;
}

// Start as soon as one period is there, and fill what has been played with silence, so that an
// underrun at the end of a note never replays old samples.
bool setSoftware(const AlsaLibrary& alsa, snd_pcm_t* pcm, snd_pcm_uframes_t period) {
    ParameterSpace space(alsa.swParamsSizeof());
    auto* sw = space.as<snd_pcm_sw_params_t>();
    snd_pcm_uframes_t boundary = 0;
    return alsa.swParamsCurrent(pcm, sw) >= 0 &&
           alsa.swParamsSetStartThreshold(pcm, sw, period) >= 0 &&
           alsa.swParamsSetAvailMin(pcm, sw, period) >= 0 &&
           alsa.swParamsGetBoundary(sw, &boundary) >= 0 &&
           alsa.swParamsSetSilenceThreshold(pcm, sw, 0) >= 0 &&
           alsa.swParamsSetSilenceSize(pcm, sw, boundary) >= 0 && alsa.swParams(pcm, sw) >= 0;
}

}  // namespace

std::unique_ptr<AlsaStream> AlsaStream::open(const char* pcmName, const char* libraryName) {
    const std::optional<AlsaLibrary> alsa = AlsaLibrary::load(libraryName);
    if (!alsa) return nullptr;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking for good: a busy device fails at once, and a full one refuses a write.
    if (alsa->pcmOpen(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return nullptr;
    }
    unsigned rate = 0;
    snd_pcm_uframes_t period = 0;
    if (!setHardware(*alsa, pcm, rate, period) || !setSoftware(*alsa, pcm, period)) {
        alsa->pcmClose(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(*alsa, pcm, rate, kLeadPeriods * period);
}

AlsaStream::~AlsaStream() {
    alsa_.pcmDrop(pcm_);
    alsa_.pcmClose(pcm_);
}

void AlsaStream::write(std::span<const std::int16_t> samples) noexcept {
    if (samples.empty()) return;
    if (startIfStopped()) writeFrames(lead_);
    writeFrames(samples);
}

void AlsaStream::writeFrames(std::span<const std::int16_t> samples) noexcept {
    while (!samples.empty() && !failed_) {
        const snd_pcm_sframes_t written = alsa_.pcmWritei(pcm_, samples.data(), samples.size());
        if (written > 0) {
            samples = samples.subspan(static_cast<std::size_t>(written));
        } else if (written == 0 || written == -EAGAIN) {
            return;  // full: the rest is dropped rather than waited for
        } else if (alsa_.pcmRecover(pcm_, static_cast<int>(written), 1) < 0) {
            failed_ = true;
        }
    }
}

void AlsaStream::drop() noexcept {
    if (!failed_) alsa_.pcmDrop(pcm_);
}

bool AlsaStream::startIfStopped() noexcept {
    if (failed_) return false;
    switch (alsa_.pcmState(pcm_)) {
        case SND_PCM_STATE_RUNNING:
            return false;
        case SND_PCM_STATE_PREPARED:
            return true;
        case SND_PCM_STATE_DISCONNECTED:
            failed_ = true;
            return false;
        default:
            failed_ = alsa_.pcmPrepare(pcm_) < 0;
            return !failed_;
    }
}

}  // namespace zep
