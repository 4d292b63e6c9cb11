#include "console/PcSpeakerOutput.hpp"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <unistd.h>

#include "console/ToneEntry.hpp"

namespace zep {

namespace {

constexpr const char* kDevicePattern = "/dev/input/by-path/*-event-spkr";

}  // namespace

PcSpeakerOutput::~PcSpeakerOutput() {
    sendTone(0);
    close(fd_);
}

void PcSpeakerOutput::sound(std::uint16_t divisor) {
    // The device takes whole hertz and works out its own divisor; round to the nearest.
    if (divisor == 0) return sendTone(0);
    sendTone(static_cast<int>((kTimerClockHz + divisor / 2U) / divisor));
}

void PcSpeakerOutput::sendTone(int hertz) noexcept {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hertz;
    // A lost event only costs one tone, and the next entry sends its own.
    [[maybe_unused]] const ssize_t written = write(fd_, &event, sizeof event);
}

std::unique_ptr<PcSpeakerOutput> PcSpeakerOutput::open() {
    glob_t found{};
    std::unique_ptr<PcSpeakerOutput> output;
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
