#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <variant>
#include <vector>

#include "sounddevices/TickRing.hpp"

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

// What the consumer did, in order: took a tick, or threw away what was pending.
struct Taken {
    TickRecord record;
};
struct Discarded {
    bool reportedLoss;
};
using ConsumerStep = std::variant<Taken, Discarded>;

// The producer's side: every tick is numbered from 1, every seventh is a cut, and the producer
// keeps the numbers the ring accepted.
struct Produced {
    std::vector<std::uint16_t> accepted;
    std::size_t refused = 0;
};

Produced produceTicks(TickRing& ring, std::uint16_t count, std::atomic<bool>& done) {
    Produced produced;
    for (std::uint16_t n = 1; n <= count; ++n) {
        if (ring.push({n, n % 7 == 0})) {
            produced.accepted.push_back(n);
        } else {
            ++produced.refused;
        }
        if (n % 64 == 0) std::this_thread::yield();  // lets the consumer fall behind or catch up
    }
    done.store(true, std::memory_order_release);
    ring.wake();
    return produced;
}

// The consumer as the sample stream runs it: read the wake count, take what is there (now and
// then throwing the rest away), and sleep until the count moves; once the producer is done, drain.
std::vector<ConsumerStep> consumeTicks(TickRing& ring, const std::atomic<bool>& done) {
    std::vector<ConsumerStep> steps;
    std::size_t takes = 0;
    while (true) {
        const std::uint32_t seen = ring.wakeCount();
        const bool finished = done.load(std::memory_order_acquire);
        while (const auto record = ring.pop()) {
            steps.emplace_back(Taken{*record});
            if (++takes % 101 == 0) steps.emplace_back(Discarded{ring.discard()});
        }
        if (finished) return steps;
        ring.sleepPast(seen);
    }
}

TEST(TickRingTest, AConsumerOnAnotherThreadTakesEachAcceptedTickOnceAndInOrder) {
    TickRing ring;
    std::atomic<bool> done{false};
    constexpr std::uint16_t kTicks = 60000;
    std::vector<ConsumerStep> steps;
    std::thread consumer([&] { steps = consumeTicks(ring, done); });
    const Produced produced = produceTicks(ring, kTicks, done);
    consumer.join();

    // Walk the accepted ticks beside what the consumer did: a tick may go missing only to a
    // discard since the last tick taken, and none comes twice, out of order or torn.
    std::size_t next = 0;
    bool discardedSinceLastTake = false;
    bool lossReported = ring.overflowed();
    for (const ConsumerStep& step : steps) {
        if (const auto* discarded = std::get_if<Discarded>(&step)) {
            discardedSinceLastTake = true;
            lossReported = lossReported || discarded->reportedLoss;
            continue;
        }
        const TickRecord record = std::get<Taken>(step).record;
        ASSERT_EQ(record.cut, record.divisor % 7 == 0) << "tick " << record.divisor << " is torn";
        const std::size_t skippedFrom = next;
        while (next < produced.accepted.size() && produced.accepted[next] != record.divisor)
            ++next;
        ASSERT_LT(next, produced.accepted.size())
            << "tick " << record.divisor << " was never accepted, or came twice or out of order";
        ASSERT_TRUE(next == skippedFrom || discardedSinceLastTake)
            << "ticks " << produced.accepted[skippedFrom] << " to " << record.divisor - 1
            << " were lost without a discard";
        ++next;
        discardedSinceLastTake = false;
    }
    EXPECT_TRUE(next == produced.accepted.size() || discardedSinceLastTake)
        << "the drain after the producer's end left ticks in the ring";
    EXPECT_EQ(ring.pending(), 0U);
    EXPECT_EQ(produced.accepted.size() + produced.refused, kTicks);
    EXPECT_EQ(lossReported, produced.refused > 0) << produced.refused << " pushes were refused";
}

}  // namespace
}  // namespace zep
