#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Keys.hpp"
#include "fakes/GameRig.hpp"
#include "game/StartGame.hpp"

namespace zep {
namespace {

using namespace fakes;  // the game rig, its glyphs and attributes, the scripted keys

std::string bannerRow(const std::string& box) {
    return std::string(32, ' ') + box + std::string(31, ' ');
}

// With the rig's clock at noon, the generator gives this game.
const std::vector<Position> kHazards = {{12, 7}, {9, 5}, {6, 17}, {1, 29}, {22, 11}};
const std::vector<Position> kFirstWave = {{19, 6}, {22, 49}, {19, 12}, {15, 9}, {7, 50}};
constexpr Position kPlayerStart{22, 18};
constexpr Position kChaserStart{20, 54};

// Runs a game up to its first inner-loop poll, where the key script has run out.
void playUntilFirstPoll(GameRig& rig) {
    EXPECT_THROW(startGame(rig.services, rig.state), InputEnded);
}

TEST(StartGame, ShowsTheBannerOnAClearedScreenInTheTitleColour) {
    GameRig rig;
    rig.screen.moveCursor(10, 5);
    rig.screen.writeLine("left over from the last game");
    std::vector<std::string> rows;
    std::vector<std::uint8_t> attributes;
    rig.keyboard.onPoll([&] {
        if (rig.keyboard.waits() != 1 || rig.keyboard.polls() != 0) return;
        for (int row = 1; row <= 10; ++row)
            rows.push_back(rig.screen.rowText(row));
        attributes = {rig.screen.cell(1, 1).attribute, rig.screen.cell(2, 33).attribute,
                      rig.screen.cell(4, 49).attribute};
        EXPECT_EQ(rig.screen.cursorRow(), 5);
        EXPECT_EQ(rig.screen.cursorColumn(), 1);
    });
    rig.keyboard.type("x");

    playUntilFirstPoll(rig);

    ASSERT_EQ(rows.size(), 10U);
    EXPECT_EQ(rows[0], bannerRow("_________________"));
    EXPECT_EQ(rows[1], bannerRow("| ZEP verze 4.0 |"));
    EXPECT_EQ(rows[2], bannerRow("|by   Nightjar  |"));
    EXPECT_EQ(rows[3], bannerRow("-----------------"));
    for (std::size_t i = 4; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], std::string(80, ' '));
    EXPECT_EQ(rig.state.titleColour, 3.0);
    EXPECT_EQ(attributes, (std::vector<std::uint8_t>{0x03, 0x03, 0x03}));
}

TEST(StartGame, AnyKeyEndsTheTitleWaitAndIsDropped) {
    GameRig rig;
    rig.keyboard.idle(3);
    rig.keyboard.type(keys::kUp);

    playUntilFirstPoll(rig);

    // The title blocks in one wait instead of polling; the one poll is play's first.
    EXPECT_EQ(rig.keyboard.waits(), 1);
    EXPECT_EQ(rig.keyboard.polls(), 1);
    EXPECT_EQ(playerOf(rig.state), kPlayerStart);
}

TEST(StartGame, InputEndingAtTheTitleStopsTheGameThere) {
    GameRig rig;
    rig.keyboard.idle(2);

    EXPECT_THROW(startGame(rig.services, rig.state), InputEnded);

    EXPECT_EQ(rig.keyboard.polls(), 0);
    EXPECT_EQ(rig.clock.readings(), 1);  // the seed; no calibration
}

TEST(StartGame, TheCalibrationReadsItsOwnClockAndTheSeedTheGameClock) {
    GameRig rig;
    fakes::FakeClock calibrationClock{100.0, 1.0 / 32};
    GameServices services{rig.screen, rig.keyboard, rig.speaker, rig.clock,
                          rig.random, rig.records,  rig.trap,    calibrationClock};
    rig.keyboard.type("x");

    EXPECT_THROW(startGame(services, rig.state), InputEnded);

    EXPECT_EQ(rig.clock.readings(), 1);
    EXPECT_EQ(rig.state.calibrationStart, 100.0);
    EXPECT_EQ(rig.state.calibrationCount, 31.0);
}

TEST(StartGame, DrawsThePlayfieldAndEntersPlay) {
    GameRig rig;
    rig.keyboard.type("x");

    playUntilFirstPoll(rig);

    const GameState& s = rig.state;
    for (int k = 1; k <= 5; ++k) {
        const Position hazard = kHazards[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(s.hazardRow[k], hazard.row) << "hazard " << k;
        EXPECT_EQ(s.hazardCol[k], hazard.col) << "hazard " << k;
        EXPECT_EQ(rig.at(hazard).code, kHazard);
        EXPECT_EQ(rig.at(hazard).attribute, kHazardLook);
        const Position heart = kFirstWave[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(rig.at(heart).code, kHeart);
        EXPECT_EQ(rig.at(heart).attribute, kHeartLook);
    }
    EXPECT_EQ(playerOf(s), kPlayerStart);
    EXPECT_EQ(rig.at(kPlayerStart).code, kPlayer);
    EXPECT_EQ(rig.at(kPlayerStart).attribute, kPlayfieldLook);
    EXPECT_EQ(chaserOf(s), kChaserStart);
    EXPECT_EQ(rig.at(kChaserStart).code, kChaser);
    EXPECT_EQ(rig.at(kChaserStart).attribute, kPlayfieldLook);

    int shown = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col)
            shown += rig.screen.cell(row, col).code != ' ';
    }
    EXPECT_EQ(shown, 12);  // the banner is gone

    EXPECT_EQ(s.calibrationStart, 43200.0 + 1.0 / 64);  // the first reading seeded
    EXPECT_EQ(s.calibrationCount, 63.0);
    EXPECT_EQ(s.waveCounter, 1.0);
    EXPECT_EQ(s.level, 1.0);
    EXPECT_EQ(s.delayCount.value(), static_cast<float>(63.0 / 20 - 63.0 / 200));
    EXPECT_EQ(s.score, 101.0);  // the first inner pass has begun
    EXPECT_EQ(rig.screen.background(), 0);
    EXPECT_EQ(rig.trap.trapState(), TrapState::Armed);
}

// Readings from a rule (reading i counted from 0); gives up after a limit, so that a count
// that never ends fails instead of hanging.
class RuleClock : public Clock {
public:
    explicit RuleClock(double (*rule)(long)) : rule_(rule) {}

    Single secondsSinceMidnight() override {
        if (readings_ > kLimit) throw std::runtime_error("the calibration does not end");
        return rule_(readings_++);
    }

private:
    static constexpr long kLimit = (1L << 24) + 100000;
    double (*rule_)(long);
    long readings_ = 0;
};

struct Calibration {
    const char* name;
    double (*reading)(long);
    double start;
    float count;
};
void PrintTo(const Calibration& c, std::ostream* out) {
    *out << c.name;
}

class CalibrateSpeed : public ::testing::TestWithParam<Calibration> {};

TEST_P(CalibrateSpeed, CountsThePassesOfOneSecond) {
    const Calibration& c = GetParam();
    RuleClock clock(c.reading);
    GameState state;
    state.calibrationCount = 7;  // left over: the count starts from 0

    calibrateSpeed(clock, state);

    EXPECT_EQ(state.calibrationStart, c.start);
    EXPECT_EQ(state.calibrationCount.value(), c.count);
}

double afterMidnight(double t) {
    return t >= 86400.0 ? t - 86400.0 : t;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, CalibrateSpeed,
    ::testing::Values(
        // A reading equal to the start plus 1 ends the count.
        Calibration{"ExactSteps", [](long i) { return 100.0 + static_cast<double>(i) / 64; }, 100.0,
                    63},
        Calibration{"HalfASecondBeforeMidnight",
                    [](long i) { return afterMidnight(86399.5 + static_cast<double>(i) / 128); },
                    86399.5, 127},
        Calibration{"SecondOverAtTheFirstReading", [](long i) { return i == 0 ? 500.0 : 501.0; },
                    500.0, 0},
        // start + 1 = 65536.98828125 lies between two single-precision readings; the limit
        // keeps its exact value, so the reading 65536.984375 still counts.
        Calibration{"UnroundedLimit",
                    [](long i) {
                        return i == 0 ? 65535.98828125 : 65536.0 + static_cast<double>(i - 1) / 128;
                    },
                    65535.98828125, 127},
        // More passes than single precision can count: the count sticks at 2^24.
        Calibration{"Ceiling", [](long i) { return i <= (1L << 24) + 1000 ? 500.0 : 501.0; }, 500.0,
                    16777216.0F}),
    [](const ::testing::TestParamInfo<Calibration>& test) { return test.param.name; });

}  // namespace
}  // namespace zep
