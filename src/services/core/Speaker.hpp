#pragma once

#include <string_view>

namespace zep {

// Short notes on a square-wave tone generator.
class Speaker {
public:
    Speaker() = default;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    virtual ~Speaker() = default;

    // Queues the note text ("g", "C") and returns once fewer than two notes wait in the queue and
    // the tone sounding has fewer than two ticks left: the game runs at most a note ahead.
    virtual void playNote(std::string_view text) = 0;
    // Drops what is queued, stops any sound at once, player idle, music settings at their start.
    virtual void reset() = 0;
};

}  // namespace zep
