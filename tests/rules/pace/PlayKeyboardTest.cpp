#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>

#include "core/Keys.hpp"
#include "fakes/FakeTimeline.hpp"
#include "fakes/TimedKeyboard.hpp"
#include "pace/PassLengths.hpp"
#include "pace/PlayKeyboard.hpp"

namespace zep {
namespace {

using namespace std::chrono_literals;
using fakes::FakeTimeline;
using fakes::TimedKeyboard;

constexpr std::int64_t kPassesPerStep = 900;  // the first wave's, with a count of 20,000

// Play on fake time: a keyboard whose keys come at given instants, and the game's polls.
struct Play {
    FakeTimeline timeline;
    TimedKeyboard keys{timeline};
    PlayKeyboard keyboard{keys, timeline};
    // Inner passes of the steps before the announced one.
    std::int64_t passesBefore = 0;
    std::int64_t stepPasses = 0;

    Play() { keyboard.startPlay(); }

    void announce(std::int64_t passes) {
        passesBefore += stepPasses;
        stepPasses = passes;
        keyboard.innerPassesBeforeStep(passes);
    }
    // Inner pass n of the announced step, as the game runs it: awaited, then polled.
    Text pass(std::int64_t n) {
        keyboard.awaitInnerPass(n);
        return keyboard.pollKey();
    }

    // One chaser step's worth of inner passes; the first key found, with its pass in play.
    struct Found {
        std::int64_t pass = 0;
        Text key;
    };
    Found step(std::int64_t passes = kPassesPerStep) {
        announce(passes);
        Found found;
        for (std::int64_t n = 1; n <= passes; ++n) {
            Text key = pass(n);
            if (!key.empty() && found.key.empty()) found = {passesBefore + n, std::move(key)};
        }
        return found;
    }
};

struct KeyTime {
    const char* name;
    Instant at;
    std::int64_t pass;
};
void PrintTo(const KeyTime& c, std::ostream* out) {
    *out << c.name;
}

class KeyLandsInItsPass : public ::testing::TestWithParam<KeyTime> {};

TEST_P(KeyLandsInItsPass, TheKeyIsHandledByThePassWhoseTimeItCameIn) {
    const KeyTime& c = GetParam();
    Play play;
    play.keys.typeAt(c.at, keys::kLeft);

    Play::Found found = play.step();
    if (found.key.empty()) found = play.step();

    EXPECT_EQ(found.key, keys::kLeft);
    EXPECT_EQ(found.pass, c.pass);
    // The pass is handled when the key comes, not at the end of the pass.
    EXPECT_GE(play.timeline.now(), c.at);
}

INSTANTIATE_TEST_SUITE_P(Times, KeyLandsInItsPass,
                         ::testing::Values(KeyTime{"AtTheStart", 0us, 1},
                                           KeyTime{"LateInTheFirstPass", 399us, 1},
                                           KeyTime{"AtTheSecondPass", 400us, 2},
                                           KeyTime{"TenMilliseconds", 10ms, 26},
                                           KeyTime{"InTheLastPassBeforeTheStep", 359'900us, 900},
                                           KeyTime{"AtTheStepInTheNextStepsFirstPass", 360ms, 901},
                                           KeyTime{"InTheSecondStep", 500ms, 1251}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PlayKeyboard, TheChaserStepsAtItsTimeAfterOneWaitWhenNoKeyComes) {
    Play play;
    for (int step = 1; step <= 3; ++step) {
        EXPECT_TRUE(play.step().key.empty());
        EXPECT_EQ(play.timeline.now(), step * 360ms) << "step " << step;
        EXPECT_EQ(play.keys.timedWaits(), step) << "one wake-up a step";
    }
}

TEST(PlayKeyboard, AKeyBurstsThePassesBeforeItAndCostsOneWakeUp) {
    Play play;
    play.keys.typeAt(10ms, keys::kUp);
    play.announce(kPassesPerStep);

    for (int n = 1; n <= 25; ++n)
        EXPECT_TRUE(play.pass(n).empty()) << "pass " << n;
    EXPECT_EQ(play.keys.timedWaits(), 1);
    EXPECT_EQ(play.pass(26), keys::kUp);
    EXPECT_EQ(play.timeline.now(), 10ms);
    for (std::int64_t n = 27; n <= kPassesPerStep; ++n)
        EXPECT_TRUE(play.pass(n).empty()) << "pass " << n;
    EXPECT_EQ(play.keys.timedWaits(), 2) << "one wake-up for the key, one for the step";
    EXPECT_EQ(play.timeline.now(), 360ms);
}

// The second key waits for its pass's time: keys never make passes run ahead of the clock.
TEST(PlayKeyboard, KeysThatCameTogetherGoToPassesOneAfterAnotherAtTheirTimes) {
    Play play;
    play.keys.typeAt(1ms, keys::kLeft);
    play.keys.typeAt(1ms, keys::kRight);
    play.announce(kPassesPerStep);

    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(play.pass(n).empty());
    EXPECT_EQ(play.pass(3), keys::kLeft);
    EXPECT_EQ(play.timeline.now(), 1ms);
    EXPECT_EQ(play.pass(4), keys::kRight);
    EXPECT_EQ(play.timeline.now(), 1200us) << "pass 4 is due 1.2 ms into play";
    EXPECT_TRUE(play.pass(5).empty());
}

// A paste at one instant: each pass takes one key at its own time, up to the queue's bound;
// the keys past it are dropped, and the rest come in the order they were typed.
TEST(PlayKeyboard, APasteFillsTheQueueDropsTheRestAndGoesOutOnePassAtATime) {
    Play play;
    constexpr std::size_t kPasted = ArrivedKeys::kCapacity + 100;
    for (std::size_t k = 0; k < kPasted; ++k)
        play.keys.typeAt(1ms, std::string(1, static_cast<char>('!' + k % 90)));
    play.announce(kPassesPerStep);

    std::string taken;
    for (std::int64_t n = 1; n <= kPassesPerStep; ++n) {
        const Text key = play.pass(n);
        if (key.empty()) continue;
        EXPECT_EQ(play.timeline.now(), std::max<Instant>(1ms, (n - 1) * 400us)) << "pass " << n;
        taken += key;
    }
    std::string typed;
    for (std::size_t k = 0; k < ArrivedKeys::kCapacity; ++k)
        typed += static_cast<char>('!' + k % 90);
    EXPECT_EQ(taken, typed);
    EXPECT_EQ(play.timeline.now(), 360ms) << "the step is on its time";
}

TEST(PlayKeyboard, AStopMovesTheScheduleSoThatNoStepsAreCaughtUp) {
    Play play;
    play.timeline.stopAt(100ms, 3s);

    EXPECT_TRUE(play.step().key.empty());
    // The step that was due when the game stopped comes as it goes on, the next a step later.
    EXPECT_EQ(play.timeline.now(), 3360ms);
    EXPECT_EQ(play.keyboard.schedule().due(kPassesPerStep + 1), 3360ms);
    static_cast<void>(play.step());
    EXPECT_EQ(play.timeline.now(), 3720ms);
    EXPECT_EQ(play.keys.timedWaits(), 2);
}

// Keys whose reading holds the game up for 3 s, as a pause inside the read of a suspend key
// would.
class PausingInARead final : public Keyboard {
public:
    PausingInARead(TimedKeyboard& keys, FakeTimeline& timeline)
        : keys_(keys), timeline_(timeline) {}

    Text pollKey() override {
        timeline_.advanceTo(timeline_.now() + 3s);
        return keys_.pollKey();
    }
    Text waitKey() override { return keys_.waitKey(); }
    Text waitKeyUntil(Instant deadline) override { return keys_.waitKeyUntil(deadline); }
    void discardWaitingKeys() override { keys_.discardWaitingKeys(); }

private:
    TimedKeyboard& keys_;
    FakeTimeline& timeline_;
};

TEST(PlayKeyboard, AHoldUpWhileTheKeysAreTakenMovesTheScheduleAsAStopDoes) {
    FakeTimeline timeline;
    TimedKeyboard keys(timeline);
    PausingInARead pausing(keys, timeline);
    PlayKeyboard keyboard(pausing, timeline);
    keys.typeAt(100ms, "a");
    keyboard.startPlay();
    keyboard.innerPassesBeforeStep(kPassesPerStep);

    for (std::int64_t n = 1; n <= kPassesPerStep; ++n)
        keyboard.awaitInnerPass(n);

    EXPECT_EQ(timeline.now(), 3360ms) << "the step comes 3 s late, not at once";
}

TEST(PlayKeyboard, AShortDelayIsCaughtUpSoThePaceHolds) {
    Play play;
    const Instant delay = PassLengths::kStallLimit;
    play.timeline.stopAt(100ms, delay);

    static_cast<void>(play.step());
    EXPECT_EQ(play.timeline.now(), 360ms + delay);
    static_cast<void>(play.step());
    EXPECT_EQ(play.timeline.now(), 720ms) << "the second step is back on its time";
}

TEST(PlayKeyboard, WithoutInnerPassesTheStepsComeBackToBackWithoutWaiting) {
    Play play;
    for (int step = 0; step < 5; ++step)
        static_cast<void>(play.step(0));
    EXPECT_EQ(play.keys.timedWaits(), 0);
    EXPECT_EQ(play.timeline.now(), 0ms);
}

TEST(PlayKeyboard, AfterPlayTheKeysComeInOrderAndTheWaitsBlock) {
    Play play;
    play.keys.typeAt(360ms, "a");
    play.keys.typeAt(360ms, "b");
    play.keys.typeAt(2s, "c");
    static_cast<void>(play.step());
    static_cast<void>(play.step(1));  // the game ended in the next step's first pass, with "a"
    play.keyboard.endPlay();

    EXPECT_EQ(play.keyboard.waitKey(), "b");
    EXPECT_EQ(play.keyboard.waitKey(), "c");
    EXPECT_EQ(play.timeline.now(), 2s);
}

TEST(PlayKeyboard, TheFirstWaitRunsItsActionOnce) {
    Play play;
    int runs = 0;
    play.keyboard.beforeFirstWait([&runs] { ++runs; });
    play.keys.typeAt(1s, "a");
    play.keys.typeAt(2s, "b");

    static_cast<void>(play.keyboard.waitKey());
    static_cast<void>(play.keyboard.waitKey());
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zep
