#include "audio/AlsaToneDevice.hpp"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/FractionalStep.hpp"
#include "audio/MonotonicTime.hpp"
#include "audio/SquareWave.hpp"
#include "sound/ToneEntry.hpp"

namespace zep {

namespace {

constexpr unsigned kWantedRate = 48000;
// Small periods and a short buffer keep the time from playNote to sound to a few milliseconds.
constexpr snd_pcm_uframes_t kWantedPeriod = 256;
constexpr snd_pcm_uframes_t kWantedBuffer = 4 * kWantedPeriod;
constexpr std::int16_t kAmplitude = 8000;

void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*fmt*/, ...) {}

void silenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

// Keeps the stream from running ahead of real time by more than a set lead, for devices that
// take samples faster than they play them (a file, a broken device): the player's ticks, and
// with them the game's waits, then keep their real duration.
class StreamPacer {
public:
    StreamPacer(unsigned rate, std::uint64_t leadNanoseconds) noexcept
        : rate_(rate), lead_(leadNanoseconds) {}

    void restart() noexcept {
        start_ = monotonicNow();
        frames_ = 0;
    }

    void wrote(std::uint64_t frames) noexcept {
        frames_ += frames;
        const std::uint64_t due = start_ + frames_ * kNanosecondsPerSecond / rate_;
        if (due > lead_ && due - lead_ > monotonicNow()) sleepUntil(due - lead_);
    }

private:
    std::uint64_t rate_;
    std::uint64_t lead_;
    std::uint64_t start_ = 0;
    std::uint64_t frames_ = 0;
};

struct StreamShape {
    unsigned rate = 0;
    snd_pcm_uframes_t buffer = 0;
};

bool setHardware(snd_pcm_t* pcm, StreamShape& shape) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = kWantedRate;
    snd_pcm_uframes_t period = kWantedPeriod;
    snd_pcm_uframes_t buffer = kWantedBuffer;
    const bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
                    snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                    snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
                    snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
                    snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0 &&
                    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) >= 0 &&
                    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 &&
                    snd_pcm_hw_params(pcm, hw) >= 0 &&
                    snd_pcm_hw_params_get_period_size(hw, &period, nullptr) >= 0 &&
                    snd_pcm_hw_params_get_buffer_size(hw, &buffer) >= 0;
    shape = {rate, buffer};
    if (!ok || rate == 0) return false;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    // Start as soon as one period is there, and fill what has been played with silence, so that
    // an underrun at the end of a note never replays old samples.
    return snd_pcm_sw_params_current(pcm, sw) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, sw, period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0 &&
           snd_pcm_sw_params_get_boundary(sw, &boundary) >= 0 &&
           snd_pcm_sw_params_set_silence_threshold(pcm, sw, 0) >= 0 &&
           snd_pcm_sw_params_set_silence_size(pcm, sw, boundary) >= 0 &&
           snd_pcm_sw_params(pcm, sw) >= 0;
}

// Renders the player's ticks as samples: every tick adds its exact share of frames in the tone
// of the moment, so the stream itself carries the timeline, gaps included as zero samples.
class AlsaToneDevice final : public ToneDevice {
public:
    AlsaToneDevice(snd_pcm_t* pcm, StreamShape shape) noexcept : pcm_(pcm), shape_(shape) {}
    AlsaToneDevice(const AlsaToneDevice&) = delete;
    AlsaToneDevice& operator=(const AlsaToneDevice&) = delete;

    // The file plugin writes its header only on close.
    ~AlsaToneDevice() override {
        detach();
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    void attach(SharedTonePlayer& player) override {
        thread_ = std::thread([this, &player] { run(player); });
    }
    void detach() noexcept override {
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] std::string_view name() const override { return "ALSA"; }

    void sound(std::uint16_t divisor) override {
        divisor_.store(divisor, std::memory_order_relaxed);
    }
    void silence() override { divisor_.store(0, std::memory_order_relaxed); }
    void cut() override {
        silence();
        cutPending_.store(true, std::memory_order_relaxed);
    }

private:
    void run(SharedTonePlayer& player);
    void playRun(SharedTonePlayer& player, std::vector<std::int16_t>& buffer);
    void dropIfCut() noexcept;
    void prepareIfStopped() noexcept;
    void write(const std::int16_t* samples, snd_pcm_uframes_t frames) noexcept;

    snd_pcm_t* pcm_;
    StreamShape shape_;
    std::atomic<std::uint16_t> divisor_{0};
    std::atomic<bool> cutPending_{false};
    std::thread thread_;
    // Owned by the render thread.
    SquareWave wave_{shape_.rate, kAmplitude};
    FractionalStep framesPerTick_{std::uint64_t{kTimerClocksPerTick} * shape_.rate, kTimerClockHz};
    StreamPacer pacer_{shape_.rate, 2 * shape_.buffer* kNanosecondsPerSecond / shape_.rate};
    std::uint16_t rendering_ = 0;
    bool failed_ = false;
};

void AlsaToneDevice::run(SharedTonePlayer& player) {
    // Allocated once: a tick only fills and writes.
    std::vector<std::int16_t> buffer(
        std::uint64_t{kTimerClocksPerTick} * shape_.rate / kTimerClockHz + 1);
    while (player.awaitTicks())
        playRun(player, buffer);
}

void AlsaToneDevice::playRun(SharedTonePlayer& player, std::vector<std::int16_t>& buffer) {
    dropIfCut();
    prepareIfStopped();
    pacer_.restart();
    while (player.tick()) {
        if (cutPending_.load(std::memory_order_relaxed)) {
            dropIfCut();
            prepareIfStopped();
            pacer_.restart();
        }
        const std::uint16_t divisor = divisor_.load(std::memory_order_relaxed);
        if (divisor != rendering_) {
            wave_.setDivisor(divisor);
            rendering_ = divisor;
        }
        const std::uint64_t frames = framesPerTick_.next();
        wave_.render({buffer.data(), frames});
        write(buffer.data(), frames);
        pacer_.wrote(frames);
    }
    // A reset drops what is still buffered; a player that stopped by itself lets it play out.
    dropIfCut();
}

void AlsaToneDevice::dropIfCut() noexcept {
    if (cutPending_.exchange(false, std::memory_order_relaxed) && !failed_) snd_pcm_drop(pcm_);
}

void AlsaToneDevice::prepareIfStopped() noexcept {
    if (failed_) return;
    switch (snd_pcm_state(pcm_)) {
        case SND_PCM_STATE_RUNNING:
        case SND_PCM_STATE_PREPARED:
            return;
        case SND_PCM_STATE_DISCONNECTED:
            failed_ = true;
            return;
        default:
            failed_ = snd_pcm_prepare(pcm_) < 0;
            return;
    }
}

void AlsaToneDevice::write(const std::int16_t* samples, snd_pcm_uframes_t frames) noexcept {
    while (frames > 0 && !failed_) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
        if (written >= 0) {
            samples += written;
            frames -= static_cast<snd_pcm_uframes_t>(written);
        } else if (written == -EAGAIN) {
            snd_pcm_wait(pcm_, 100);
        } else if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
            // A device that went away: the pacer alone keeps the ticks' time from now on.
            failed_ = true;
        }
    }
}

}  // namespace

std::unique_ptr<ToneDevice> openAlsaToneDevice(const char* pcmName) {
    silenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a busy device fails at once instead of holding the game up.
    if (snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    StreamShape shape;
    if (snd_pcm_nonblock(pcm, 0) < 0 || !setHardware(pcm, shape)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaToneDevice>(pcm, shape);
}

}  // namespace zep
