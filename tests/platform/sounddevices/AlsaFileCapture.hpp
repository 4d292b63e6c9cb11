#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PrivateSoundFolders.hpp"

namespace zep {

// Points ALSA's default PCM at a WAV file in the test's private folder: the file appears only if
// a speaker opens the device, and holds exactly the samples written to it once the PCM is closed.
class AlsaFileCapture : public PrivateSoundFolders {
protected:
    void SetUp() override {
        PrivateSoundFolders::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(folder() / "capture.conf")
            << "pcm.!default { type file; slave.pcm \"null\"; file \"" << wavePath().string()
            << "\"; format \"wav\" }\n";
        // ALSA reads its configuration at its first call in the process.
        set("ALSA_CONFIG_PATH",
            "/usr/share/alsa/alsa.conf:" + (folder() / "capture.conf").string());
    }

    [[nodiscard]] std::filesystem::path wavePath() const { return folder() / "out.wav"; }
};

}  // namespace zep
