#include "audio/AlsaStream.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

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

void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*fmt*/, ...) {}

void silenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

bool setHardware(snd_pcm_t* pcm, unsigned& rate, snd_pcm_uframes_t& period) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    rate = kWantedRate;
    period = kWantedPeriod;
    snd_pcm_uframes_t buffer = kWantedBuffer;
    return snd_pcm_hw_params_any(pcm, hw) >= 0 &&
           snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
           snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
           snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0 &&
           snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) >= 0 &&
           snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 &&
           snd_pcm_hw_params(pcm, hw) >= 0 &&
           snd_pcm_hw_params_get_period_size(hw, &period, nullptr) >= 0 && rate > 0;
}

// Start as soon as one period is there, and fill what has been played with silence, so that an
// underrun at the end of a note never replays old samples.
bool setSoftware(snd_pcm_t* pcm, snd_pcm_uframes_t period) {
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    return snd_pcm_sw_params_current(pcm, sw) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, sw, period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0 &&
           snd_pcm_sw_params_get_boundary(sw, &boundary) >= 0 &&
           snd_pcm_sw_params_set_silence_threshold(pcm, sw, 0) >= 0 &&
           snd_pcm_sw_params_set_silence_size(pcm, sw, boundary) >= 0 &&
           snd_pcm_sw_params(pcm, sw) >= 0;
}

}  // namespace

std::unique_ptr<AlsaStream> AlsaStream::open(const char* pcmName) {
    silenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    // Non-blocking for good: a busy device fails at once, and a full one refuses a write.
    if (snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    unsigned rate = 0;
    snd_pcm_uframes_t period = 0;
    if (!setHardware(pcm, rate, period) || !setSoftware(pcm, period)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(pcm, rate, kLeadPeriods * period);
}

AlsaStream::~AlsaStream() {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
}

void AlsaStream::write(std::span<const std::int16_t> samples) noexcept {
    if (samples.empty()) return;
    if (startIfStopped()) writeFrames(lead_);
    writeFrames(samples);
}

void AlsaStream::writeFrames(std::span<const std::int16_t> samples) noexcept {
    while (!samples.empty() && !failed_) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
        if (written > 0) {
            samples = samples.subspan(static_cast<std::size_t>(written));
        } else if (written == 0 || written == -EAGAIN) {
            return;  // full: the rest is dropped rather than waited for
        } else if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
            failed_ = true;
        }
    }
}

void AlsaStream::drop() noexcept {
    if (!failed_) snd_pcm_drop(pcm_);
}

bool AlsaStream::startIfStopped() noexcept {
    if (failed_) return false;
    switch (snd_pcm_state(pcm_)) {
        case SND_PCM_STATE_RUNNING:
            return false;
        case SND_PCM_STATE_PREPARED:
            return true;
        case SND_PCM_STATE_DISCONNECTED:
            failed_ = true;
            return false;
        default:
            failed_ = snd_pcm_prepare(pcm_) < 0;
            return !failed_;
    }
}

}  // namespace zep
