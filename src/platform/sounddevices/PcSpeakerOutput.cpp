#include "sounddevices/PcSpeakerOutput.hpp"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <unistd.h>

#include <atomic>

#include "system/EmergencyStop.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {

namespace {

constexpr const char* kDevicePattern = "/dev/input/by-path/*-event-spkr";

// The device that sounds now, for the silencing done when the program dies of a signal: the
// speaker keeps its tone after the program is gone.
std::atomic<int> soundingDevice{-1};

input_event toneEvent(int hertz) noexcept {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hertz;
    return event;
}

void silenceOnSignal() noexcept {
    const int fd = soundingDevice.load();
    if (fd < 0) return;
    const input_event event = toneEvent(0);
    [[maybe_unused]] const ssize_t written = write(fd, &event, sizeof event);
}

}  // namespace

PcSpeakerOutput::PcSpeakerOutput(int fd) noexcept : fd_(fd) {
    soundingDevice.store(fd);
    addEmergencyAction(silenceOnSignal);
}

PcSpeakerOutput::~PcSpeakerOutput() {
    sendTone(0);
    int expected = fd_;
    soundingDevice.compare_exchange_strong(expected, -1);
    close(fd_);
}

void PcSpeakerOutput::sound(std::uint16_t divisor) {
    // The device takes whole hertz and works out its own divisor; round to the nearest.
    if (divisor == 0) return sendTone(0);
    sendTone(static_cast<int>((kTimerClockHz + divisor / 2U) / divisor));
}

void PcSpeakerOutput::sendTone(int hertz) noexcept {
    const input_event event = toneEvent(hertz);
    // A lost event only costs one tone, and the next entry sends its own.
    [[maybe_unused]] const ssize_t written = write(fd_, &event, sizeof event);
}

std::unique_ptr<PcSpeakerOutput> PcSpeakerOutput::open() {
    glob_t found{};
    std::unique_ptr<PcSpeakerOutput> output;
    // glob is unsafe only beside changes of the environment or locale, both settled before the
    // sound opens, and in expanding a tilde, which the pattern has none of.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (glob(kDevicePattern, 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc && !output; ++i) {
            const int fd = ::open(found.gl_pathv[i], O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) output = std::make_unique<PcSpeakerOutput>(fd);
        }
    }
    globfree(&found);
    return output;
}

}  // namespace zep
