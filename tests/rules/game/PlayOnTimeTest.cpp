// Play's loop on the clock of passes, on fake time: when the chaser steps, how often the game
// wakes, and what a stop, a wait inside play and a paste do to the pace.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Keys.hpp"
#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/FakeClock.hpp"
#include "fakes/FakeTimeline.hpp"
#include "fakes/ForwardingPace.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/TimedKeyboard.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "game/MainLoop.hpp"
#include "pace/PassClock.hpp"
#include "screen/Screen.hpp"

namespace zep {
namespace {

using namespace std::chrono_literals;

// Ends the measured play at the first step announced at or after its end.
struct PlayMeasured {};

// The pace of play, recording when each chaser step is announced (the first at play's start).
class StepLog final : public fakes::ForwardingPace {
public:
    StepLog(PassPace& inner, Timeline& timeline, Instant end)
        : ForwardingPace(inner), timeline_(timeline), end_(end) {}

    void innerPassesBeforeStep(std::int64_t count) override {
        announced.push_back(timeline_.now());
        if (timeline_.now() >= end_) throw PlayMeasured{};
        ForwardingPace::innerPassesBeforeStep(count);
    }

    std::vector<Instant> announced;

private:
    Timeline& timeline_;
    Instant end_;
};

// Its pollKey waits for a key, as a pause in play would, at the given poll.
class WaitingProbe final : public Keyboard {
public:
    WaitingProbe(Keyboard& keys, long waitAtPoll) : keys_(keys), waitAtPoll_(waitAtPoll) {}

    Text pollKey() override {
        if (++polls_ == waitAtPoll_) return keys_.waitKey();
        return keys_.pollKey();
    }
    Text waitKey() override { return keys_.waitKey(); }
    void discardWaitingKeys() override { keys_.discardWaitingKeys(); }

private:
    Keyboard& keys_;
    long waitAtPoll_;
    long polls_ = 0;
};

// One play at a level from the start of its wave, the player idle in the middle of the field
// and the chaser in the far corner, with calibrationCount 20,000 (900 inner passes a step at
// level 1, 360 ms), on fake time from 0, until the first step at or after `end`.
struct TimedPlay {
    fakes::FakeTimeline timeline;
    fakes::TimedKeyboard keys{timeline};
    PassClock passes{keys, timeline};
    Screen screen;
    fakes::RecordingSpeaker speaker;
    fakes::FakeClock clock{43200.0, 0.0};
    RandomGenerator random;
    fakes::MemoryRecordStore records;
    ErrorTrap trap;
    GameState state{};

    explicit TimedPlay(int level = 1) {
        state.calibrationCount = 20000.0;
        state.level = level;
        state.waveCounter = 1.0;
        state.score = 100.0;
        state.playerRow = 12.0;
        state.playerCol = 40.0;
        state.chaserRow = 1.0;
        state.chaserCol = 1.0;
    }

    std::vector<Instant> play(Instant end, Keyboard* keyboard = nullptr) {
        StepLog log(passes, timeline, end);
        GameServices services{.screen = screen,
                              .keyboard = keyboard != nullptr ? *keyboard : passes.keyboard(),
                              .speaker = speaker,
                              .clock = clock,
                              .random = random,
                              .records = records,
                              .trap = trap,
                              .pace = log};
        try {
            mainLoop(services, state);
        } catch (const PlayMeasured&) {
        }
        return log.announced;
    }
};

// The steps announced after play's start, each at its time.
std::vector<Instant> stepsEvery(Instant interval, int count, Instant from = 0ms) {
    std::vector<Instant> times{0ms};
    for (int k = 1; k <= count; ++k)
        times.push_back(from + k * interval);
    return times;
}

struct LevelPace {
    int level;
    Instant stepInterval;  // floor(20000 * (10 - level) / 200) passes of 400 us
};
void PrintTo(const LevelPace& c, std::ostream* out) {
    *out << "level " << c.level;
}

class StepsOnTime : public ::testing::TestWithParam<LevelPace> {};

// The pace is told exactly the passes the loop makes: told one too few, the last pass of each
// step waits on its own and the game wakes twice a step; one too many, the step comes late.
TEST_P(StepsOnTime, TheChaserStepsAtItsTimesAndTheGameWakesOnceAStep) {
    const LevelPace& c = GetParam();
    TimedPlay play(c.level);

    const std::vector<Instant> steps = play.play(1s);

    const int count = static_cast<int>(steps.size()) - 1;
    EXPECT_EQ(steps, stepsEvery(c.stepInterval, count));
    EXPECT_EQ(play.keys.timedWaits(), count) << "one wake-up a step";
}

INSTANTIATE_TEST_SUITE_P(Levels, StepsOnTime,
                         ::testing::Values(LevelPace{1, 360ms}, LevelPace{5, 200ms},
                                           LevelPace{9, 40ms}),
                         [](const auto& test) {
                             return "Level" + std::to_string(test.param.level);
                         });

TEST(PlayOnTime, AStopMovesTheScheduleSoThatTheStepsComeAtTheirDistancesAfterIt) {
    TimedPlay play;
    play.timeline.stopAt(100ms, 3s);

    // The step that was due when the game stopped comes as it goes on, the next ones a step
    // apart; without the move they would all come at once.
    EXPECT_EQ(play.play(4s), stepsEvery(360ms, 3, 3s));
}

// A wait inside play (here for a key at 5 s, in the first step's passes) holds the schedule:
// play goes on after it as if no time had passed.
TEST(PlayOnTime, AWaitInsidePlayHoldsThePace) {
    TimedPlay play;
    play.keys.typeAt(5s, "p");
    WaitingProbe probe(play.passes.keyboard(), 100);

    const std::vector<Instant> steps = play.play(5500ms, &probe);

    // The passes before the probe's ran in a burst at the step's time, 360 ms.
    const Instant held = 5s - 360ms;
    EXPECT_EQ(steps, stepsEvery(360ms, 3, held));
}

struct Paste {
    const char* name;
    std::string_view key;
    std::string_view other;  // every second key
    bool playerMoves;
};
void PrintTo(const Paste& c, std::ostream* out) {
    *out << c.name;
}

class PasteInPlay : public ::testing::TestWithParam<Paste> {};

// 20,000 keys at one instant buy no passes: after a second of play the score and the chaser's
// steps are those of a play without keys, at the same times, and so is the chaser's cell when
// the keys move nothing.
TEST_P(PasteInPlay, KeysAtOneInstantLeaveTheScoreAndTheChasersStepsAsWithoutThem) {
    const Paste& c = GetParam();
    TimedPlay quiet;
    const std::vector<Instant> quietSteps = quiet.play(1s);
    TimedPlay pasted;
    for (int k = 0; k < 20000; ++k)
        pasted.keys.typeAt(100ms, k % 2 == 0 ? c.key : c.other);

    const std::vector<Instant> pastedSteps = pasted.play(1s);

    EXPECT_EQ(pastedSteps, quietSteps);
    EXPECT_EQ(pasted.state.score, quiet.state.score);
    EXPECT_EQ(pasted.timeline.now(), quiet.timeline.now());
    if (!c.playerMoves) {
        EXPECT_EQ(pasted.state.chaserRow, quiet.state.chaserRow);
        EXPECT_EQ(pasted.state.chaserCol, quiet.state.chaserCol);
        EXPECT_EQ(pasted.state.playerCol, quiet.state.playerCol);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PasteInPlay,
                         ::testing::Values(Paste{"Letters", "x", "y", false},
                                           Paste{"Arrows", keys::kLeft, keys::kRight, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zep
