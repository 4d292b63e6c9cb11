#pragma once

#include <memory>
#include <string_view>

#include "core/Speaker.hpp"
#include "tones/NoteTones.hpp"
#include "tones/SharedTonePlayer.hpp"
#include "tones/ToneDevice.hpp"

namespace zep {

// The Speaker of the game: note texts become tone entries for a player that its device ticks.
class ToneSpeaker final : public Speaker {
public:
    explicit ToneSpeaker(std::unique_ptr<ToneDevice> device);
    ToneSpeaker(const ToneSpeaker&) = delete;
    ToneSpeaker& operator=(const ToneSpeaker&) = delete;
    // Stops any sound at once.
    ~ToneSpeaker() override;

    // Note letters A to G in either case; blanks, tabs and other characters are passed over.
    void playNote(std::string_view text) override;
    void reset() override;
    // Opens the sound device where it waits for that; the notes keep their timing either way.
    void openDevice() { device_->openDevice(); }

    // Holds the caller until everything queued has sounded and the player has stopped.
    void waitUntilIdle();
    [[nodiscard]] SharedTonePlayer::State playerState() const { return player_.state(); }
    [[nodiscard]] std::string_view deviceName() const { return device_->name(); }

private:
    void queue(const ToneEntry& entry);

    std::unique_ptr<ToneDevice> device_;
    SharedTonePlayer player_;
    MusicSettings settings_;
};

}  // namespace zep
