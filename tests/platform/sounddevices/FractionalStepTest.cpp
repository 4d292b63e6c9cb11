#include <gtest/gtest.h>

#include <cstdint>

#include "sounddevices/FractionalStep.hpp"
#include "tones/ToneEntry.hpp"

namespace zep {
namespace {

TEST(FractionalStepTest, TickDurationsAddUpWithoutDrift) {
    // Frames of 48 kHz audio per tick: over 1193180 ticks exactly 2048 * 48000 frames, each tick
    // 82 or 83 of them.
    FractionalStep frames(std::uint64_t{kTimerClocksPerTick} * 48000, kTimerClockHz);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < kTimerClockHz; ++i) {
        const std::uint64_t n = frames.next();
        ASSERT_TRUE(n == 82 || n == 83) << n;
        total += n;
    }
    EXPECT_EQ(total, std::uint64_t{kTimerClocksPerTick} * 48000);
}

}  // namespace
}  // namespace zep
