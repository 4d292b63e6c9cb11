#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "core/Text.hpp"
#include "core/Timeline.hpp"

namespace zep {

// The keys that came and wait for their passes, each with the time it arrived, oldest first.
// A pass takes at most one key, so a flood waits here instead of running passes ahead of the
// clock. The queue holds kCapacity keys, more than any burst a player types ahead, and one
// that arrives while it is full is dropped: a paste keeps its first keys, in their order (a
// tenth of a second of passes), and loses the rest.
class ArrivedKeys {
public:
    static constexpr std::size_t kCapacity = 256;

    struct Arrived {
        Instant at;
        Text key;
    };

    // False when the key was dropped.
    bool add(Instant at, Text key) {
        if (keys_.size() >= kCapacity) return false;
        keys_.push_back({at, std::move(key)});
        return true;
    }
    [[nodiscard]] bool empty() const noexcept { return keys_.empty(); }
    [[nodiscard]] const Arrived& oldest() const { return keys_.front(); }
    Text take() {
        Text key = std::move(keys_.front().key);
        keys_.pop_front();
        return key;
    }
    void clear() noexcept { keys_.clear(); }

private:
    std::deque<Arrived> keys_;
};

}  // namespace zep
