#pragma once

#include <deque>
#include <string_view>
#include <utility>

#include "core/Keyboard.hpp"
#include "fakes/FakeTimeline.hpp"

namespace zep::fakes {

// Keys that arrive at given instants of a FakeTimeline, which moves on only while this keyboard
// waits: a wait ends at the next key's arrival or at its deadline.
class TimedKeyboard : public Keyboard {
public:
    explicit TimedKeyboard(FakeTimeline& timeline) : timeline_(timeline) {}

    // Keys must come in order of their instants.
    void typeAt(Instant at, std::string_view key) { keys_.push_back({at, Text(key)}); }

    Text pollKey() override {
        if (!keys_.empty() && keys_.front().at <= timeline_.now()) return take();
        if (keys_.empty() && endsWhenUsedUp_) throw InputEnded{};
        return {};
    }
    Text waitKey() override {
        if (keys_.empty()) throw InputEnded{};
        timeline_.advanceTo(keys_.front().at);
        return take();
    }
    Text waitKeyUntil(Instant deadline) override {
        ++timedWaits_;
        if (!keys_.empty() && keys_.front().at <= deadline) {
            timeline_.advanceTo(keys_.front().at);
            return take();
        }
        if (keys_.empty() && endsWhenUsedUp_) throw InputEnded{};
        timeline_.advanceTo(deadline);
        return {};
    }
    void discardWaitingKeys() override {
        while (!keys_.empty() && keys_.front().at <= timeline_.now())
            keys_.pop_front();
    }

    // Once its keys are used up, input has ended (as for a script piped in).
    void endWhenUsedUp() { endsWhenUsedUp_ = true; }
    // The waits with a deadline: each is one wake-up of a real program.
    [[nodiscard]] long timedWaits() const { return timedWaits_; }

private:
    struct TimedKey {
        Instant at;
        Text key;
    };

    Text take() {
        Text key = std::move(keys_.front().key);
        keys_.pop_front();
        return key;
    }

    FakeTimeline& timeline_;
    std::deque<TimedKey> keys_;
    bool endsWhenUsedUp_ = false;
    long timedWaits_ = 0;
};

}  // namespace zep::fakes
