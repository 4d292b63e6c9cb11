#include "sounddevices/SystemToneOutput.hpp"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "sounddevices/AlsaStream.hpp"
#include "sounddevices/PcSpeakerOutput.hpp"
#include "sounddevices/TickRing.hpp"
#include "sounddevices/TickSamples.hpp"
#include "system/Signals.hpp"

namespace zep {

namespace {

enum class Device : std::uint8_t { Opening, Alsa, PcSpeaker, Silent };

// Ticks waiting longer than this (about 0.44 s) are stale: the device or its thread fell behind,
// and sounding them now would put old notes late into the game.
constexpr std::size_t kBacklogLimit = 256;
// Ticks rendered between two writes at most.
constexpr std::size_t kTicksPerWrite = 16;

}  // namespace

struct SystemToneOutput::Shared {
    TickRing ring;
    std::atomic<Device> device{Device::Opening};
    std::atomic<bool> stopping{false};
    std::unique_ptr<PcSpeakerOutput> pcSpeaker;  // set before device becomes PcSpeaker
    std::atomic<bool> done{false};
};

namespace {

using Shared = SystemToneOutput::Shared;

void streamTicks(Shared& shared, AlsaStream& stream) {
    TickSamples samples(stream.rate());
    std::vector<std::int16_t> buffer(kTicksPerWrite * samples.maxFramesPerTick());
    while (!stream.failed()) {
        const std::uint32_t seen = shared.ring.wakeCount();
        if (shared.stopping.load(std::memory_order_acquire)) return;
        if (shared.ring.overflowed() || shared.ring.pending() > kBacklogLimit) {
            // What waits is stale, and so is what the device still holds.
            shared.ring.discard();
            stream.drop();
            samples.restart();
        }
        std::size_t frames = 0;
        while (const auto record = shared.ring.pop()) {
            if (record->cut) {
                frames = 0;
                stream.drop();
                samples.restart();
                continue;
            }
            frames += samples.render(record->divisor, std::span(buffer).subspan(frames));
            if (buffer.size() - frames < samples.maxFramesPerTick()) {
                stream.write(std::span(buffer).first(frames));
                frames = 0;
            }
        }
        stream.write(std::span(buffer).first(frames));
        shared.ring.sleepPast(seen);
    }
}

void openAndServe(Shared& shared, const std::string& pcmName, const std::string& alsaLibrary) {
    if (auto stream = AlsaStream::open(pcmName.c_str(), alsaLibrary.c_str())) {
        shared.device.store(Device::Alsa, std::memory_order_release);
        streamTicks(shared, *stream);
        if (stream->failed()) shared.device.store(Device::Silent, std::memory_order_release);
        return;
    }
    if (shared.stopping.load(std::memory_order_acquire)) return;
    if (auto pcSpeaker = PcSpeakerOutput::open()) {
        shared.pcSpeaker = std::move(pcSpeaker);
        shared.device.store(Device::PcSpeaker, std::memory_order_release);
        return;
    }
    shared.device.store(Device::Silent, std::memory_order_release);
}

}  // namespace

SystemToneOutput::SystemToneOutput(std::string pcmName, std::string alsaLibrary)
    : shared_(std::make_shared<Shared>()),
      pcmName_(std::move(pcmName)),
      alsaLibrary_(std::move(alsaLibrary)) {}

void SystemToneOutput::openDevice() {
    if (thread_.joinable()) return;
    thread_ = std::thread([shared = shared_, name = pcmName_, library = alsaLibrary_] {
        // The sound library's own threads start from this one and take its mask.
        keepProcessSignalsFromThisThread();
        openAndServe(*shared, name, library);
        shared->done.store(true, std::memory_order_release);
    });
}

SystemToneOutput::~SystemToneOutput() {
    if (!thread_.joinable()) return;
    shared_->stopping.store(true, std::memory_order_release);
    shared_->ring.wake();
    // Looked at every millisecond rather than waited for with a deadline: a timed wait hands the
    // kernel a time of the steady clock, which a clock moved by a preloaded library (faketime)
    // puts out of reach, and the end would wait for a stuck device after all.
    constexpr std::chrono::milliseconds kStep{1};
    bool closed = shared_->done.load(std::memory_order_acquire);
    for (std::chrono::milliseconds waited{0}; !closed && waited < kCloseWait; waited += kStep) {
        std::this_thread::sleep_for(kStep);
        closed = shared_->done.load(std::memory_order_acquire);
    }
    // A device that does not close in time keeps its thread, and with it the state that thread
    // uses, until it returns or the process ends.
    if (closed) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void SystemToneOutput::sound(std::uint16_t divisor) {
    tone_ = divisor;
    if (shared_->device.load(std::memory_order_acquire) == Device::PcSpeaker) {
        shared_->pcSpeaker->sound(divisor);
    }
}

void SystemToneOutput::silence() {
    tone_ = 0;
    if (shared_->device.load(std::memory_order_acquire) == Device::PcSpeaker) {
        shared_->pcSpeaker->silence();
    }
}

void SystemToneOutput::cut() {
    tone_ = 0;
    switch (shared_->device.load(std::memory_order_acquire)) {
        case Device::Opening:
        case Device::Alsa:
            shared_->ring.push({0, true});
            return;
        case Device::PcSpeaker:
            shared_->pcSpeaker->cut();
            return;
        case Device::Silent:
            return;
    }
}

void SystemToneOutput::tickPassed() {
    const Device device = shared_->device.load(std::memory_order_relaxed);
    if (device == Device::Opening || device == Device::Alsa) shared_->ring.push({tone_, false});
}

int SystemToneOutput::ticksPerWake() const {
    // The samples go out at the pace of the ticks, within a lead of a few periods: a tick that
    // came late by a batch would eat into it. The PC speaker holds its tone by itself.
    const Device device = shared_->device.load(std::memory_order_relaxed);
    return device == Device::Opening || device == Device::Alsa ? 1 : ToneOutput::ticksPerWake();
}

std::string_view SystemToneOutput::name() const {
    switch (shared_->device.load(std::memory_order_acquire)) {
        case Device::Opening:
            return "opening";
        case Device::Alsa:
            return "ALSA";
        case Device::PcSpeaker:
            return "PC speaker";
        case Device::Silent:
            return "silent";
    }
    return "silent";
}

}  // namespace zep
