#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/LeftoverGuard.hpp"
#include "e2e/PulseServer.hpp"
#include "e2e/TmuxSession.hpp"
#include "sounddevices/SoundDevices.hpp"
#include "sounddevices/SpeakerOpening.hpp"
#include "sounddevices/WaveAnalysis.hpp"
#include "tones/ToneEntry.hpp"

namespace zep::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// A frozen server holds a client for libpulse's 30-second reply timeout, or for ever; these
// bounds catch that with room to spare, and say nothing about speed.
constexpr milliseconds kPrompt{1000};
// A ThreadSanitizer build holds every program's exit for a second, to catch races at its end.
constexpr milliseconds kExitWatch{1000};

double millisecondsSince(steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = PulseServer::unavailableReason(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        server_.emplace();
    }

    std::optional<PulseServer> server_;
};

using FrozenServerSpeakerTest = SoundServerTest;

// Two notes right after each other: the second waits for the first's sounding part, on the
// speaker's timer alone, and the player then runs out by itself.
void expectNotesKeepTheirTime(ToneSpeaker& speaker) {
    const auto start = steady_clock::now();
    speaker.playNote("g");
    speaker.playNote("g");
    const auto held = steady_clock::now() - start;
    EXPECT_GE(held, tickLength(262));
    EXPECT_LT(held, kPrompt);
    speaker.waitUntilIdle();
    EXPECT_LT(steady_clock::now() - start, tickLength(599) + kPrompt);
    std::printf("two notes: the second held %.1f ms, idle after %.1f ms\n",
                std::chrono::duration<double, std::milli>(held).count(), millisecondsSince(start));
}

void expectPromptEnd(std::unique_ptr<ToneSpeaker> speaker) {
    const auto start = steady_clock::now();
    speaker.reset();
    EXPECT_LT(steady_clock::now() - start, kPrompt);
    std::printf("speaker closed in %.1f ms\n", millisecondsSince(start));
}

TEST_F(FrozenServerSpeakerTest, OpeningOnAFrozenServerHoldsNothing) {
    server_->exportEnvironment();
    server_->freeze();
    const auto start = steady_clock::now();
    auto speaker = openSystemSpeaker();
    EXPECT_LT(steady_clock::now() - start, kPrompt);
    std::printf("speaker opened in %.3f ms\n", millisecondsSince(start));
    expectNotesKeepTheirTime(*speaker);
    expectPromptEnd(std::move(speaker));
}

TEST_F(FrozenServerSpeakerTest, AServerThatFreezesDuringPlayHoldsNothing) {
    server_->exportEnvironment();
    auto speaker = openSystemSpeaker();
    ASSERT_TRUE(waitForDevice(*speaker));
    ASSERT_EQ(speaker->deviceName(), "ALSA");
    speaker->playNote("C");
    speaker->waitUntilIdle();

    server_->freeze();
    expectNotesKeepTheirTime(*speaker);
    // A new game cuts the sound, which the stream's thread passes on to the frozen server.
    speaker->playNote("g");
    speaker->reset();
    expectNotesKeepTheirTime(*speaker);
    expectPromptEnd(std::move(speaker));
}

using WorkingServerSpeakerTest = SoundServerTest;

// What the server plays, read back from its null sink's monitor: the two notes whole, each
// sounding and then silent for its ticks, with no dropout.
TEST_F(WorkingServerSpeakerTest, TheNotesReachTheServerWithTheirPitchAndTiming) {
    server_->exportEnvironment();
    const fs::path capture = server_->folder() / "capture.raw";
    server_->startRecording(capture);
    // The monitor sends its samples, silence included, at the pace it plays them: the file's
    // length tells how far the recording has got.
    const auto recorded = [&capture](std::uintmax_t bytes) {
        const auto deadline = steady_clock::now() + seconds(10);
        std::error_code ignored;
        while (fs::file_size(capture, ignored) < bytes || ignored) {
            if (steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return true;
    };
    ASSERT_TRUE(recorded(1));
    const std::uintmax_t before = fs::file_size(capture);
    {
        const auto speaker = openSystemSpeaker();
        ASSERT_TRUE(waitForDevice(*speaker));
        ASSERT_EQ(speaker->deviceName(), "ALSA");
        speaker->playNote("g");
        speaker->playNote("C");
        speaker->waitUntilIdle();
        // As in the game: a note from an idle player, on a stream that ran dry.
        speaker->playNote("g");
        speaker->waitUntilIdle();
    }
    // The notes take 1.54 s; the recorder is a little behind what the server plays.
    constexpr std::uintmax_t kTwoSeconds = std::uintmax_t{2} * 48000 * 2;
    ASSERT_TRUE(recorded(before + kTwoSeconds));
    server_->stopRecording();
    const waves::Wave wave = waves::readRaw(capture, 48000);

    std::vector<waves::Part> sounding;
    for (const auto& part : waves::splitParts(wave)) {
        if (part.sounding) sounding.push_back(part);
    }
    ASSERT_EQ(sounding.size(), 3U) << "G, C and G, each whole";
    constexpr double kSoundingMs = tickMilliseconds(262);
    constexpr double kPeriodMs = tickMilliseconds(299);
    const double expectedHz[] = {1193180.0 / 760, 1193180.0 / 1139, 1193180.0 / 760};
    for (std::size_t note = 0; note < 3; ++note) {
        const double hz = waves::frequencyOf(wave, sounding[note]);
        const double ms = waves::millisecondsOf(wave, sounding[note]);
        EXPECT_NEAR(ms, kSoundingMs, 1.0) << "note " << note;
        EXPECT_NEAR(hz, expectedHz[note], 0.05) << "note " << note;
        std::printf("note %zu: %.3f Hz, sounding %.3f ms\n", note, hz, ms);
    }
    const double apart =
        1000.0 * static_cast<double>(sounding[1].begin - sounding[0].begin) / 48000;
    EXPECT_NEAR(apart, kPeriodMs, 1.0) << "the second note follows the first's gap";
    std::printf("notes %.3f ms apart\n", apart);
}

class FrozenServerE2E : public SoundServerTest {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        SoundServerTest::SetUp();
        if (IsSkipped()) return;
        directory_ = fs::temp_directory_path() / ("zep-sound-e2e-" + std::to_string(getpid()));
        fs::create_directories(directory_);
        LeftoverGuard::removeFolderAtExit(directory_.string());
    }

    void TearDown() override {
        tmux_.reset();
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    fs::path directory_;
    std::unique_ptr<TmuxSession> tmux_;
};

// The whole program against a server that answers nothing from the start: the banner, play,
// the game-over note and the end all come as without sound.
TEST_F(FrozenServerE2E, TheGameNeverWaitsForAFrozenServer) {
    // A record nobody beats, so that game over goes straight to the question.
    std::ofstream(directory_ / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";
    server_->freeze();
    TmuxOptions options;
    options.command = gamePath();
    options.workingDirectory = directory_.string();
    options.environment = server_->environment();
    const auto started = steady_clock::now();
    tmux_ = std::make_unique<TmuxSession>(options);
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", kPrompt)) << tmux_->capture().text();
    std::printf("banner after %.1f ms (tmux included)\n", millisecondsSince(started));

    // The player walks into the chaser, which ends play soon; the game-over note then sounds.
    const std::optional<CapturedScreen> field = enterPlay(*tmux_);
    ASSERT_TRUE(field) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, *field);
    ASSERT_TRUE(tmux_->waitForText("bodu.", seconds(60))) << tmux_->capture().text();
    tmux_->sendKeys({"Space"});
    ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)", kPrompt)) << tmux_->capture().text();
    tmux_->sendText("n");
    const auto answered = steady_clock::now();
    tmux_->sendKeys({"Enter"});
    EXPECT_EQ(tmux_->waitForExit(kPrompt + kExitWatch), 0);
    std::printf("ended %.1f ms after \"n\"\n", millisecondsSince(answered));
}

}  // namespace
}  // namespace zep::e2e
