#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "sounddevices/PcSpeakerOutput.hpp"
#include "system/EmergencyStop.hpp"

namespace zep {
namespace {

// The tone values the device received, read from the other end of a pipe.
std::vector<int> readTones(int fd) {
    std::vector<int> tones;
    input_event event{};
    while (read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
        EXPECT_EQ(event.type, EV_SND);
        EXPECT_EQ(event.code, SND_TONE);
        tones.push_back(event.value);
    }
    return tones;
}

TEST(PcSpeakerOutputTest, SendsEachToneAsItsFrequencyAndSilencesOnClose) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        PcSpeakerOutput output(fds[1]);
        output.sound(760);   // 1569.97 Hz
        output.sound(1139);  // 1047.57 Hz
        output.silence();
        output.sound(760);
        output.cut();
    }
    EXPECT_EQ(readTones(fds[0]), (std::vector<int>{1570, 1048, 0, 1570, 0, 0}));
    close(fds[0]);
}

// The speaker keeps its tone after the program is gone, so a death by signal must silence it.
TEST(PcSpeakerOutputTest, TheSignalHandlersSilenceASoundingSpeaker) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        PcSpeakerOutput output(fds[1]);
        output.sound(760);
        runEmergencyActions();
        EXPECT_EQ(readTones(fds[0]), (std::vector<int>{1570, 0}));
    }
    readTones(fds[0]);
    runEmergencyActions();  // a closed speaker is left alone
    EXPECT_TRUE(readTones(fds[0]).empty());
    close(fds[0]);
}

}  // namespace
}  // namespace zep
