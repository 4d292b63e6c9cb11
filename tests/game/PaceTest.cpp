/*
 * Checks the tuning that adds busy work to clock readings and key polls, so that the chaser's pace
 * relative to the inner loop is the same on different processors. A simulated machine charges a
 * fixed cost for each operation to one shared time, which makes every measurement repeatable. The
 * tuning sets the ballast of the paced clock and the paced keyboard; tests then measure those same
 * objects, so tuning has to come first. Other tests spoil the processor-time clock to reach the
 * repeated measurement and the fixed fallback, or check that keys typed during tuning are kept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Keys.hpp"
#include "fakes/GameRig.hpp"
#include "fakes/StallingCpuClock.hpp"
#include "game/MainLoop.hpp"
#include "game/Pace.hpp"
#include "game/StartGame.hpp"

namespace zep {
namespace {

// What each operation costs on a simulated machine, in nanoseconds.
struct Costs {
    const char* name;
    // Charged for each reading of the time of day; readings of the processor-time clock cost
    // nothing here.
    double reading;
    double poll;
    double unit;  // of busy work
};
void PrintTo(const Costs& c, std::ostream* out) {
    *out << c.name;
}

constexpr Costs kThisMachine{"ThisMachine", 150.0, 900.0, 0.33};

// A machine where time passes only by what its operations cost: the processor time, the time
// of day and the busy work all run on one simulated time.
class SimulatedMachine {
public:
    // The callback keeps a pointer to this object, and the members below refer to one another, so
    // a machine has to stay where it was built. Endless idling lets the tuning poll as often as it
    // needs without reaching the end of input.
    explicit SimulatedMachine(const Costs& costs) : costs_(costs) {
        game_.keyboard.onPoll([this] { now_ += costs_.poll; });
        game_.keyboard.idleForever();
    }

    // Reports the simulated time without advancing it, so timing an operation adds no error of its
    // own.
    class Processor final : public CpuClock {
    public:
        explicit Processor(SimulatedMachine& machine) : machine_(machine) {}
        double nanoseconds() override { return machine_.now_; }

    private:
        SimulatedMachine& machine_;
    };

    class TimeOfDay final : public Clock {
    public:
        explicit TimeOfDay(SimulatedMachine& machine) : machine_(machine) {}
        Single secondsSinceMidnight() override {
            // The cost is added first, so the reading already includes the time it took.
            machine_.now_ += machine_.costs_.reading;
            return Single(100.0 + machine_.now_ / 1e9);
        }

    private:
        SimulatedMachine& machine_;
    };

    // Turns units of ballast into simulated time. At 0.33 ns a unit, 3000 units advance it by 990
    // ns.
    class Work final : public BusyWork {
    public:
        explicit Work(SimulatedMachine& machine) : machine_(machine) {}
        void spend(std::uint32_t units) noexcept override {
            machine_.now_ += units * machine_.costs_.unit;
        }

    private:
        SimulatedMachine& machine_;
    };

    // Tunes the pace as the program does at its first wait, timed by `clock`.
    PaceTuning tune(CpuClock& clock) {
        // The clock that times the tuning is a parameter so that a test can put a stalling or
        // stopped one in front of `cpu`; what gets tuned is the same in each case.
        return tunePace(clock, work, calibrationClock, keyboard, game_.services);
    }
    PaceTuning tune() { return tune(cpu); }

    // R, the cost of an inner pass of play in calibration passes, with the tuned busy work.
    double innerPassRatio() {
        GameState state;
        calibrateSpeed(calibrationClock, state);
        // The count is the number of calibration passes in a second, so 1e9 / count is the cost of
        // one. With a count of 10000 a pass takes 100000 ns, and an inner pass of 800000 ns gives
        // 8.
        return innerPassCost() * state.calibrationCount / 1e9;
    }

    // Nanoseconds per inner pass of play, with the tuned keyboard.
    double innerPassCost() {
        // The same services as the rig's, except that the paced keyboard replaces the scripted
        // one; otherwise the ballast would be left out of the cost.
        GameServices play{game_.screen, keyboard,      game_.speaker, game_.clock,
                          game_.random, game_.records, game_.trap};
        GameState state{};
        constexpr int kPasses = 1000;
        const double start = now_;
        for (int i = 0; i < kPasses; ++i)
            innerPass(play, state);
        return (now_ - start) / kPasses;
    }

    Processor cpu{*this};
    TimeOfDay timeOfDay{*this};
    Work work{*this};
    PacedClock calibrationClock{timeOfDay, work};

private:
    Costs costs_;
    double now_ = 0.0;
    fakes::GameRig game_;

public:
    // These two refer to `game_`, and members are initialised in the order they are declared, so
    // they have to stay below it.
    fakes::ScriptedKeyboard& keys = game_.keyboard;
    PacedKeyboard keyboard{game_.keyboard, work};
};

class PaceTuningOn : public ::testing::TestWithParam<Costs> {};

// Checks the result by what operations cost after tuning, not by the ballast itself, which differs
// from machine to machine. The count may be off by half a percent.
TEST_P(PaceTuningOn, GivesTheCalibrationPassItsCostAndTheInnerPassEightTimesThat) {
    SimulatedMachine machine(GetParam());
    const PaceTuning tuning = machine.tune();
    EXPECT_EQ(tuning.stalled, nullptr);

    GameState state;
    calibrateSpeed(machine.calibrationClock, state);
    const double count = state.calibrationCount;
    const double pass = machine.innerPassCost();

    EXPECT_NEAR(count, 1e9 / Pace::kCalibrationPassNanoseconds, count * 0.005);
    // R: an inner pass in calibration passes, which the chaser's pace follows.
    EXPECT_NEAR(pass * count / 1e9, Pace::kInnerPassRatio, 0.05);
}

// These costs are high or low but within the bounds the tuning accepts, so no figure is reported
// as stalled. A reading of 4900 ns still passes, while 80000 ns in the out-of-bounds cases does
// not.
INSTANTIATE_TEST_SUITE_P(
    Machines, PaceTuningOn,
    ::testing::Values(kThisMachine, Costs{"SystemCallsTwiceAsDear", 300.0, 1800.0, 0.33},
                      Costs{"SlowCpu", 600.0, 2000.0, 2.5},
                      Costs{"ClockNearlyAsDearAsAStall", 4'900.0, 900.0, 0.33}),
    [](const ::testing::TestParamInfo<Costs>& tested) { return tested.param.name; });

// Stalls of the processor-time clock while it times the tuning.
struct StallCase {
    const char* name;
    fakes::StallingCpuClock::Stalls stalls;
    // Told from the number of clock readings: a figure that is measured again needs more of them
    // than a tuning without stalls.
    bool measuredAgain;  // a whole try is spoilt, so a figure is measured again
};
void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.name;
}

class PaceTuningThrough : public ::testing::TestWithParam<StallCase> {};

// Simulated time has no noise, so the ballasts of both tunings can be compared for equality. Any
// stall that leaked into a figure would change them.
TEST_P(PaceTuningThrough, SetsTheBallastOfAnUnstalledTuning) {
    SimulatedMachine unstalled(kThisMachine);
    // A stall of 0 leaves the time untouched; this wrapper is here only to count the readings.
    fakes::StallingCpuClock counted(unstalled.cpu, {.stall = 0.0});
    unstalled.tune(counted);

    SimulatedMachine machine(kThisMachine);
    fakes::StallingCpuClock stalling(machine.cpu, GetParam().stalls);
    const PaceTuning tuning = machine.tune(stalling);

    EXPECT_EQ(tuning.stalled, nullptr);
    EXPECT_EQ(machine.calibrationClock.ballast(), unstalled.calibrationClock.ballast());
    EXPECT_EQ(machine.keyboard.ballast(), unstalled.keyboard.ballast());
    EXPECT_EQ(stalling.readings() > counted.readings(), GetParam().measuredAgain);
}

// Scattered stalls, or a burst over part of a measurement, leave enough good rounds and cost no
// extra reading. Only the burst that covers the whole first try for the unit forces another.
INSTANTIATE_TEST_SUITE_P(
    Stalls, PaceTuningThrough,
    ::testing::Values(
        StallCase{"AMillisecondEverySeventhReading", {.stall = 1e6, .period = 7}, false},
        StallCase{"ABurstInTheFirstMeasurement", {.stall = 1e7, .first = 20, .last = 80}, false},
        StallCase{
            "ABurstOverTheUnitsFirstTry", {.stall = 1e7, .last = Pace::kTuningRounds + 1}, true},
        StallCase{
            "TenMillisecondsEverySecondReading", {.stall = 1e7, .period = 2, .first = 2}, false}),
    [](const ::testing::TestParamInfo<StallCase>& tested) { return tested.param.name; });

// A processor-time clock that does not run.
class StoppedCpuClock final : public CpuClock {
public:
    // Any interval measured with it is zero, so no cost can be derived from it.
    double nanoseconds() override { return 1e9; }
};

struct OutOfBoundsCase {
    const char* name;
    Costs costs;
    double stallEveryReading;  // of the processor-time clock, or 0
    bool stoppedClock;
    // A std::string, so that the comparison is by text; two character pointers would be compared
    // by address.
    std::string stalled;
};
void PrintTo(const OutOfBoundsCase& c, std::ostream* out) {
    *out << c.name;
}

class PaceTuningWhere : public ::testing::TestWithParam<OutOfBoundsCase> {};

TEST_P(PaceTuningWhere, FallsBackToTheFixedBallastAndNamesTheFigure) {
    const OutOfBoundsCase& tested = GetParam();
    SimulatedMachine machine(tested.costs);
    fakes::StallingCpuClock stalling(machine.cpu, {.stall = tested.stallEveryReading});
    StoppedCpuClock stopped;
    const PaceTuning tuning = tested.stoppedClock ? machine.tune(stopped) : machine.tune(stalling);

    // Has to stop the test on null, because the next line builds a text comparison from this
    // pointer.
    ASSERT_NE(tuning.stalled, nullptr);
    EXPECT_EQ(tuning.stalled, tested.stalled);
    EXPECT_EQ(machine.calibrationClock.ballast(), Pace::kFixedReadingUnits);
    EXPECT_EQ(machine.keyboard.ballast(), Pace::kFixedPollUnits);
}

// The last three cases each raise a single cost and keep the others as on kThisMachine, so the
// figure named in the result can only come from that one: 500 ns a unit, 80000 ns a reading, or 6
// ms a poll.
INSTANTIATE_TEST_SUITE_P(
    Costs, PaceTuningWhere,
    ::testing::Values(OutOfBoundsCase{"EveryReadingOfItsClockStalls", kThisMachine, 1e6, false,
                                      "a unit of busy work"},
                      OutOfBoundsCase{"ItsClockDoesNotRun", kThisMachine, 0.0, true,
                                      "a unit of busy work"},
                      OutOfBoundsCase{"AUnitCostsMoreThanOnAnyProcessor",
                                      {"", 150.0, 900.0, 500.0},
                                      0.0,
                                      false,
                                      "a unit of busy work"},
                      OutOfBoundsCase{"AClockReadingCostsMoreThanASystemCall",
                                      {"", 80'000.0, 900.0, 0.33},
                                      0.0,
                                      false,
                                      "a bare clock reading"},
                      OutOfBoundsCase{"AnInnerPassCostsMilliseconds",
                                      {"", 150.0, 6e6, 0.33},
                                      0.0,
                                      false,
                                      "a bare inner pass"}),
    [](const ::testing::TestParamInfo<OutOfBoundsCase>& tested) { return tested.param.name; });

// A stall on every reading forces the fixed ballast. Since that is a number of units, a slower
// processor stretches the calibration pass and the inner pass alike, and their ratio stays within
// 0.1 though neither was measured.
TEST(PaceTuningFallback, KeepsTheChasersPaceOnAFastAndASlowProcessor) {
    for (const Costs& costs : {kThisMachine, Costs{"SlowCpu", 600.0, 2000.0, 2.5}}) {
        SimulatedMachine machine(costs);
        fakes::StallingCpuClock stalling(machine.cpu, {.stall = 1e6});
        machine.tune(stalling);
        EXPECT_NEAR(machine.innerPassRatio(), Pace::kInnerPassRatio, 0.1) << costs.name;
    }
}

// The tuning polls the real keyboard and so takes keys out of it. They come back in their order,
// to a poll or a wait alike, while the idle polls between them are not replayed: "b" follows at
// once.
TEST(PaceTuningOfTheKeyboard, KeepsTheKeysTypedMeanwhileForThePollsAfterIt) {
    SimulatedMachine machine(kThisMachine);
    // Keys scattered through the measured passes, then nothing.
    machine.keys.type("a");
    machine.keys.idle(500);
    machine.keys.type(keys::kUp);
    machine.keys.idle(500);
    machine.keys.type("b");

    machine.tune();

    EXPECT_EQ(machine.keyboard.pollKey(), "a");
    EXPECT_EQ(machine.keyboard.waitKey(), keys::kUp);
    EXPECT_EQ(machine.keyboard.pollKey(), "b");
    EXPECT_EQ(machine.keyboard.pollKey(), "");
}

// The end of input is met while measuring, but must not surface there, nor overtake the two keys
// found before it. It is held back and thrown by the first poll after them.
TEST(PaceTuningOfTheKeyboard, KeptKeysComeBeforeTheEndOfRedirectedInput) {
    fakes::ScriptedKeyboard keys;
    keys.typeText("xy");
    SpinningWork work;
    PacedKeyboard keyboard(keys, work);
    keyboard.setBallast(7);

    keyboard.measureBare([&] {
        for (int pass = 0; pass < 10; ++pass)
            EXPECT_EQ(keyboard.pollKey(), "");  // the measured pass sees no key
        // Measured without ballast, as the bare cost of a pass is what the tuning needs; the
        // earlier value is put back afterwards.
        EXPECT_EQ(keyboard.ballast(), 0U);
    });

    EXPECT_EQ(keys.polls(), 3);  // "x", "y", then the end: no poll after it
    EXPECT_EQ(keyboard.ballast(), 7U);
    EXPECT_EQ(keyboard.pollKey(), "x");
    EXPECT_EQ(keyboard.pollKey(), "y");
    EXPECT_THROW(keyboard.pollKey(), InputEnded);
}

// The tuning runs inside the first wait, before the underlying keyboard has been asked to block,
// and not again at the second. Its own poll takes one of the two idle entries, so "t" is still the
// first key returned.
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
    // Drops the "v" still waiting, so the next wait meets the end of the script.
    keyboard.discardWaitingKeys();
    EXPECT_THROW(keyboard.waitKey(), InputEnded);
}

}  // namespace
}  // namespace zep
