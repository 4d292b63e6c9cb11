#pragma once

#include <string>
#include <vector>

#include "core/Speaker.hpp"

namespace zep::fakes {

// Remembers the notes asked for and the resets, in order ("g", "C", "reset").
class RecordingSpeaker : public Speaker {
public:
    void playNote(std::string_view text) override { events.emplace_back(text); }
    void reset() override { events.emplace_back("reset"); }

    std::vector<std::string> events;
};

}  // namespace zep::fakes
