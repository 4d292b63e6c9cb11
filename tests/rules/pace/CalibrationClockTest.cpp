/*
 * Runs calibrateSpeed with a CalibrationClock on a fake timeline and checks that one second gives
 * the same pass count whatever the time of day, after a stop, and on a second use of the clock.
 * The clock keeps its own state between calibrations, so restart() comes before it is used again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "fakes/FakeTimeline.hpp"
#include "game/GameState.hpp"
#include "game/StartGame.hpp"
#include "pace/CalibrationClock.hpp"

namespace zep {
namespace {

using namespace std::chrono_literals;
using fakes::FakeTimeline;

struct Calibration {
    const char* name;
    double startOfDay;
    // Passes expected in the second: 1,000,000 us / 50 us = 20000.
    double count;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const Calibration& c, std::ostream* out) {
    *out << c.name;
}

class CalibrationOnTime : public ::testing::TestWithParam<Calibration> {};

// A pass every 50 us from the tick that began the start's reading: the count is the passes
// whose time lies before the reading reaches the start's plus one second, wherever within its
// hundredth the calibration began.
TEST_P(CalibrationOnTime, CountsThePassesDueBeforeTheSecondIsOver) {
    const Calibration& c = GetParam();
    FakeTimeline timeline(c.startOfDay);
    CalibrationClock clock(timeline);
    GameState state{};

    calibrateSpeed(clock, state);

    EXPECT_EQ(state.calibrationCount, c.count);
    EXPECT_LE(timeline.sleeps(), 2) << "the second is slept through, not spun";
    // Fake time must cover the whole second, with less than 100 ms to spare.
    EXPECT_GE(timeline.now(), 1s);
    EXPECT_LT(timeline.now(), 1100ms);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, CalibrationOnTime,
    ::testing::Values(Calibration{"OnAHundredth", 43200.0, 20000},
                      Calibration{"HalfWayThroughAHundredth", 43200.005, 20000},
                      Calibration{"LateInAHundredth", 43200.0099, 20000},
                      Calibration{"HalfASecondBeforeMidnight", 86399.5, 20000}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CalibrationClock, AStopDuringTheSecondLeavesTheCountAsItWas) {
    FakeTimeline timeline(43200.0);
    // The 3 s stop falls halfway through the second, yet adds no passes.
    timeline.stopAt(500ms, 3s);
    CalibrationClock clock(timeline);
    GameState state{};

    calibrateSpeed(clock, state);

    EXPECT_EQ(state.calibrationCount, 20000.0);
}

TEST(CalibrationClock, EachCalibrationStartsAfresh) {
    FakeTimeline timeline(43200.0);
    CalibrationClock clock(timeline);
    GameState first{};
    GameState second{};

    calibrateSpeed(clock, first);
    timeline.advanceTo(5s);
    // Comes after the jump to 5 s, so the new start reads 43200 + 5 = 43205.
    clock.restart();
    calibrateSpeed(clock, second);

    EXPECT_EQ(second.calibrationCount, first.calibrationCount);
    EXPECT_EQ(second.calibrationStart, 43205.0);
}

}  // namespace
}  // namespace zep
