#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zep {

// Points ALSA's default PCM at a WAV file in a private directory: the file appears only if a
// speaker opens the device, and holds exactly the samples written to it once the PCM is closed.
class AlsaFileCapture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zep-capture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "capture.conf")
            << "pcm.!default { type file; slave.pcm \"null\"; file \"" << wavePath().string()
            << "\"; format \"wav\" }\n";
        // ALSA reads its configuration at its first call in the process.
        const std::string path = "/usr/share/alsa/alsa.conf:" + (dir_ / "capture.conf").string();
        // No other thread runs while a test sets up or tears down.
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    }

    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");  // NOLINT(concurrency-mt-unsafe)
        std::filesystem::remove_all(dir_);
    }

    [[nodiscard]] std::filesystem::path wavePath() const { return dir_ / "out.wav"; }

private:
    std::filesystem::path dir_;
};

}  // namespace zep
