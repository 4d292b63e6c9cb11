#include "tones/ToneSpeaker.hpp"

#include <utility>

namespace zep {

ToneSpeaker::ToneSpeaker(std::unique_ptr<ToneDevice> device)
    : device_(std::move(device)), player_(*device_) {
    device_->attach(player_);
}

ToneSpeaker::~ToneSpeaker() {
    player_.reset();
    player_.close();
    device_->detach();
}

void ToneSpeaker::playNote(std::string_view text) {
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        const auto entries = noteEntries(c, settings_);
        if (!entries) continue;
        queue(entries->note);
        if (entries->gap) queue(*entries->gap);
    }
    player_.startIfIdle();
    const bool done = !settings_.foreground || player_.satisfied(ToneWait::Foreground);
    // The player's first tick comes only after that first check: otherwise a second note asked
    // for at once would find the first already sounding and wait for its whole sounding part.
    player_.releaseTicks();
    device_->startTicking();
    if (!done) device_->waitUntil(player_, ToneWait::Foreground);
}

void ToneSpeaker::reset() {
    player_.reset();
    settings_ = MusicSettings{};
}

void ToneSpeaker::waitUntilIdle() {
    device_->waitUntil(player_, ToneWait::Idle);
}

void ToneSpeaker::queue(const ToneEntry& entry) {
    while (!player_.append(entry)) {
        player_.startIfIdle();
        player_.releaseTicks();
        device_->startTicking();
        device_->waitUntil(player_, ToneWait::RoomInQueue);
    }
}

}  // namespace zep
