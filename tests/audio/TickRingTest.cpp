/*
 * Pins down the ring's contract from a single thread: records leave in the order they entered, a
 * full ring refuses a push and remembers that it did, and a wake count lets a consumer sleep
 * without missing a push.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/TickRing.hpp"

namespace zep {
namespace {

TEST(TickRingTest, KeepsOrderAcrossTheWrapAndDropsWhatAFullRingCannotHold) {
    TickRing ring;
    // Half a ring through first, so that the full ring below wraps around its end.
    for (std::uint16_t i = 0; i < TickRing::kCapacity / 2; ++i) {
        ASSERT_TRUE(ring.push({i, false}));
        ASSERT_EQ(ring.pop()->divisor, i);
    }
    for (std::size_t i = 0; i < TickRing::kCapacity; ++i) {
        // Marks records 0, 7, 14 and so on as cut, so among the three popped below only the first
        // carries the flag.
        ASSERT_TRUE(ring.push({static_cast<std::uint16_t>(i), i % 7 == 0}));
    }
    EXPECT_FALSE(ring.overflowed());
    EXPECT_FALSE(ring.push({9, false})) << "the producer never waits";
    EXPECT_TRUE(ring.overflowed());
    EXPECT_EQ(ring.pending(), TickRing::kCapacity);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto record = ring.pop();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->divisor, i);
        EXPECT_EQ(record->cut, i == 0);
    }

    EXPECT_TRUE(ring.discard()) << "reports the records lost";
    EXPECT_EQ(ring.pending(), 0U);
    EXPECT_FALSE(ring.pop());
    EXPECT_FALSE(ring.overflowed());
    ASSERT_TRUE(ring.push({760, false}));
    // One record was pending but none had been refused, so the result is false.
    EXPECT_FALSE(ring.discard());
}

TEST(TickRingTest, APushOrAWakeMovesTheCountASleeperWaitsOn) {
    TickRing ring;
    const std::uint32_t seen = ring.wakeCount();
    ring.push({760, false});
    EXPECT_NE(ring.wakeCount(), seen);
    ring.sleepPast(seen);  // returns at once: the count has moved
    const std::uint32_t again = ring.wakeCount();
    ring.wake();
    EXPECT_NE(ring.wakeCount(), again);
}

}  // namespace
}  // namespace zep
