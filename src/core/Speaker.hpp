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

    // Queues the note text ("g", "C"); returns at once unless an earlier note is still waiting
    // or sounding, by the foreground rule.
    virtual void playNote(std::string_view text) = 0;
    // Drops what is queued, stops any sound at once, player idle, music settings at their start.
    virtual void reset() = 0;
};

}  // namespace zep
