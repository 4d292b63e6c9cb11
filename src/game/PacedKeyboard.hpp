#pragma once

#include <cstdint>
#include <deque>

#include "core/Clock.hpp"
#include "core/Keyboard.hpp"

namespace zep {

// The game's pace is counted in loop passes: one second of calibration passes (a clock reading
// each) sets how many inner passes (a key poll and ten random draws each) the chaser waits. How
// fast the chaser moves therefore depends only on the ratio R of the two passes' costs:
// steps per second = 200 / ((10 - level) * R).
//
// A key poll is a read() of the terminal and a clock reading is a clock system call, so R would
// follow whatever the machine's system calls and CPU happen to cost (1.5 on one machine, 12 on
// another). This keyboard adds a measured amount of busy work to every poll, tuned once at
// program start, so that an inner pass costs kTargetRatio clock readings on every machine.
class PacedKeyboard final : public Keyboard {
public:
    // Inner-pass cost in clock readings: the level-1 chaser then makes about 2.8 steps a second.
    static constexpr double kTargetRatio = 8.0;

    explicit PacedKeyboard(Keyboard& keys) noexcept : keys_(keys) {}

    // Measures a clock reading, a bare inner pass and a unit of busy work, and sets the busy work
    // per poll. Keys that arrive meanwhile are kept for later polls.
    void tune(Clock& clock);
    void setBallast(std::uint32_t units) noexcept { ballast_ = units; }
    [[nodiscard]] std::uint32_t ballast() const noexcept { return ballast_; }

    Text pollKey() override;
    Text waitKey() override;
    void discardWaitingKeys() override;

    // One unit of busy work, exposed for the benchmarks.
    static void busyWork(std::uint32_t units) noexcept;

private:
    Text takeKey(Text key);

    Keyboard& keys_;
    std::uint32_t ballast_ = 0;
    std::deque<Text> keptKeys_;
};

}  // namespace zep
