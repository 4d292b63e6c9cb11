#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/Keys.hpp"
#include "fakes/GameRig.hpp"
#include "game/MainLoop.hpp"
#include "game/Pace.hpp"
#include "game/StartGame.hpp"

namespace zep {
namespace {

// What each operation costs on a simulated machine, in nanoseconds.
struct Costs {
    const char* name;
    double reading;
    double poll;
    double unit;  // of busy work
};
void PrintTo(const Costs& c, std::ostream* out) {
    *out << c.name;
}

// A machine where time passes only by what its operations cost: the tuning's stopwatch, the
// time of day and the busy work all run on one simulated time.
class SimulatedMachine {
public:
    explicit SimulatedMachine(const Costs& costs) : costs_(costs) {
        game_.keyboard.onPoll([this] { now_ += costs_.poll; });
        game_.keyboard.idleForever();
    }

    class Watch final : public Stopwatch {
    public:
        explicit Watch(SimulatedMachine& machine) : machine_(machine) {}
        double nanoseconds() override { return machine_.now_; }

    private:
        SimulatedMachine& machine_;
    };

    class TimeOfDay final : public Clock {
    public:
        explicit TimeOfDay(SimulatedMachine& machine) : machine_(machine) {}
        Single secondsSinceMidnight() override {
            machine_.now_ += machine_.costs_.reading;
            return Single(100.0 + machine_.now_ / 1e9);
        }

    private:
        SimulatedMachine& machine_;
    };

    class Work final : public BusyWork {
    public:
        explicit Work(SimulatedMachine& machine) : machine_(machine) {}
        void spend(std::uint32_t units) noexcept override {
            machine_.now_ += units * machine_.costs_.unit;
        }

    private:
        SimulatedMachine& machine_;
    };

    // Tunes the pace as the program does at its first wait.
    void tune() { tunePace(stopwatch, calibrationClock, keyboard, game_.services); }

    // Nanoseconds per inner pass of play, with the tuned keyboard.
    double innerPassCost() {
        GameServices play{game_.screen, keyboard,      game_.speaker, game_.clock,
                          game_.random, game_.records, game_.trap};
        GameState state{};
        constexpr int kPasses = 1000;
        const double start = now_;
        for (int i = 0; i < kPasses; ++i)
            innerPass(play, state);
        return (now_ - start) / kPasses;
    }

    Watch stopwatch{*this};
    TimeOfDay timeOfDay{*this};
    Work work{*this};
    PacedClock calibrationClock{timeOfDay, work};

private:
    Costs costs_;
    double now_ = 0.0;
    fakes::GameRig game_;

public:
    fakes::ScriptedKeyboard& keys = game_.keyboard;
    PacedKeyboard keyboard{game_.keyboard, work};
};

// A stopwatch that is one nanosecond later at every reading.
class TickingStopwatch final : public Stopwatch {
public:
    double nanoseconds() override { return ticks_ += 1.0; }

private:
    double ticks_ = 0.0;
};

class PaceTuning : public ::testing::TestWithParam<Costs> {};

TEST_P(PaceTuning, GivesTheCalibrationPassItsCostAndTheInnerPassEightTimesThat) {
    SimulatedMachine machine(GetParam());
    machine.tune();

    GameState state;
    calibrateSpeed(machine.calibrationClock, state);
    const double count = state.calibrationCount;
    const double pass = machine.innerPassCost();

    const double calibrationPass = std::max(Pace::kCalibrationPassNanoseconds, GetParam().reading);
    EXPECT_NEAR(count, 1e9 / calibrationPass, count * 0.005);
    // R: an inner pass in calibration passes, which the chaser's pace follows.
    EXPECT_NEAR(pass * count / 1e9, Pace::kInnerPassRatio, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Machines, PaceTuning,
                         ::testing::Values(Costs{"ThisMachine", 150.0, 900.0, 0.33},
                                           Costs{"SystemCallsTwiceAsDear", 300.0, 1800.0, 0.33},
                                           Costs{"SlowCpu", 600.0, 2000.0, 2.5},
                                           Costs{"ClockDearerThanAPass", 80'000.0, 900.0, 0.33}),
                         [](const ::testing::TestParamInfo<Costs>& tested) {
                             return tested.param.name;
                         });

TEST(PaceTuningOfTheKeyboard, KeepsTheKeysTypedMeanwhileForThePollsAfterIt) {
    SimulatedMachine machine({"", 150.0, 900.0, 0.33});
    // Keys scattered through the measured passes, then nothing.
    machine.keys.type("a");
    machine.keys.idle(5000);
    machine.keys.type(keys::kUp);
    machine.keys.idle(5000);
    machine.keys.type("b");

    machine.tune();

    EXPECT_EQ(machine.keyboard.pollKey(), "a");
    EXPECT_EQ(machine.keyboard.waitKey(), keys::kUp);
    EXPECT_EQ(machine.keyboard.pollKey(), "b");
    EXPECT_EQ(machine.keyboard.pollKey(), "");
}

TEST(PaceTuningOfTheKeyboard, KeptKeysComeBeforeTheEndOfRedirectedInput) {
    fakes::ScriptedKeyboard keys;
    keys.typeText("xy");
    SpinningWork work;
    PacedKeyboard keyboard(keys, work);
    TickingStopwatch stopwatch;
    int passes = 0;

    keyboard.tune(
        stopwatch,
        [&] {
            ++passes;
            EXPECT_EQ(keyboard.pollKey(), "");  // the measured pass sees no key
        },
        0.0);

    EXPECT_EQ(keys.polls(), 3);  // "x", "y", then the end: no poll after it
    EXPECT_GT(passes, 3);
    EXPECT_EQ(keyboard.pollKey(), "x");
    EXPECT_EQ(keyboard.pollKey(), "y");
    EXPECT_THROW(keyboard.pollKey(), InputEnded);
}

TEST(PaceTuningOfTheKeyboard, RunsOnceAtTheFirstWaitBeforeItBlocks) {
    fakes::ScriptedKeyboard keys;
    keys.idle(2);
    keys.type("t");
    keys.typeText("uv");
    SpinningWork work;
    PacedKeyboard keyboard(keys, work);
    int tunings = 0;
    keyboard.tuneAtFirstWait([&] {
        ++tunings;
        EXPECT_EQ(keys.waits(), 0);
        static_cast<void>(keys.pollKey());  // an empty poll, as a measured pass makes
    });

    EXPECT_EQ(keyboard.waitKey(), "t");
    EXPECT_EQ(keyboard.waitKey(), "u");
    EXPECT_EQ(tunings, 1);
    keyboard.discardWaitingKeys();
    EXPECT_THROW(keyboard.waitKey(), InputEnded);
}

}  // namespace
}  // namespace zep
