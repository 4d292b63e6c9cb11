#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "tones/ToneOutput.hpp"

namespace zep::fakes {

// One call that reached a tone output; divisor 0 is silence.
struct ToneEvent {
    long tick = 0;
    std::uint16_t divisor = 0;
    bool cut = false;

    friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ToneEvent& e) {
        return out << "{tick " << e.tick << ", divisor " << e.divisor << (e.cut ? ", cut}" : "}");
    }
};

// Remembers what the player told its output. The player calls it under its own lock, so a test
// may read the events after any call of the player that takes that lock.
class RecordingToneOutput : public ToneOutput {
public:
    void sound(std::uint16_t divisor) override { events.push_back({now(), divisor, false}); }
    void silence() override { events.push_back({now(), 0, false}); }
    void cut() override { events.push_back({now(), 0, true}); }
    [[nodiscard]] std::string_view name() const override { return "recording"; }

    // The sounded divisors in order, silences left out.
    [[nodiscard]] std::vector<std::uint16_t> tones() const {
        std::vector<std::uint16_t> result;
        for (const auto& e : events) {
            if (e.divisor != 0) result.push_back(e.divisor);
        }
        return result;
    }

    std::vector<ToneEvent> events;

protected:
    // The tick number an event is stamped with; a device that counts ticks overrides it.
    [[nodiscard]] virtual long now() const { return 0; }
};

}  // namespace zep::fakes
