#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sounddevices/AlsaLibrary.hpp"

namespace zep {

// A mono 16-bit ALSA playback stream that never blocks on a write: what a full or stuck device
// will not take at once is dropped. Opening, dropping and closing may still take as long as the
// device likes (a sound server's client waits for its replies), so a stream lives on a thread of
// its own, never the game's.
class AlsaStream {
public:
    // The PCM set up for playback ("default" is whatever the desktop's sound server or the
    // system routes it to), or none, also when the ALSA library cannot be loaded.
    static std::unique_ptr<AlsaStream> open(const char* pcmName, const char* libraryName);

    AlsaStream(const AlsaLibrary& alsa, snd_pcm_t* pcm, unsigned rate, std::size_t leadFrames)
        : alsa_(alsa), pcm_(pcm), rate_(rate), lead_(leadFrames, 0) {}
    AlsaStream(const AlsaStream&) = delete;
    AlsaStream& operator=(const AlsaStream&) = delete;
    // Drops what is still buffered and closes the PCM (the file plugin completes its header).
    ~AlsaStream();

    [[nodiscard]] unsigned rate() const noexcept { return rate_; }
    // Hands over the samples; a stream that ran dry or was dropped starts again, after a lead of
    // silence.
    void write(std::span<const std::int16_t> samples) noexcept;
    // Stops at once, throwing away what the device still holds.
    void drop() noexcept;
    // The device went away; nothing will be written to it any more.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

private:
    // Prepares a stream that stopped; true when the next frames start it.
    bool startIfStopped() noexcept;
    void writeFrames(std::span<const std::int16_t> samples) noexcept;

    AlsaLibrary alsa_;
    snd_pcm_t* pcm_;
    unsigned rate_;
    std::vector<std::int16_t> lead_;
    bool failed_ = false;
};

}  // namespace zep
