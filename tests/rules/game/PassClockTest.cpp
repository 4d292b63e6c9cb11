/*
 * Plays one scripted game in two ways and requires the same result. One game runs on a fake
 * timeline, where PassClock supplies the keyboard, the calibration clock and the pace, and the
 * keys arrive at set times. The other has no pace at all: each key's time is converted to the
 * number of the inner pass that should poll it. Frames, beeps, notes and the final state are then
 * compared, so a key taken even one pass early or late can show up as a difference.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Keys.hpp"
#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/BoundedPace.hpp"
#include "fakes/FakeClock.hpp"
#include "fakes/FakeTimeline.hpp"
#include "fakes/GameRig.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/ScriptedKeyboard.hpp"
#include "fakes/TimedKeyboard.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "game/PlayOver.hpp"
#include "game/StartGame.hpp"
#include "pace/CalibrationClock.hpp"
#include "pace/PassClock.hpp"
#include "pace/PassLengths.hpp"
#include "screen/Display.hpp"
#include "screen/Screen.hpp"

namespace zep {
namespace {

using namespace std::chrono_literals;

// Every frame the game showed: each cell's code and attribute, and the cursor.
class FrameLog final : public Display {
public:
    void present(const Screen& screen) override {
        std::string frame;
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int col = 1; col <= kScreenColumns; ++col) {
                frame += static_cast<char>(screen.cell(row, col).code);
                frame += static_cast<char>(screen.cell(row, col).attribute);
            }
        }
        // The comma keeps the two numbers apart; without it, row 1, column 12 and row 11, column 2
        // would read the same.
        frame += std::to_string(screen.cursorRow()) + "," + std::to_string(screen.cursorColumn());
        frames.push_back(std::move(frame));
    }
    // Beeps go into the same list as the frames, so their place among the frames is compared too.
    void beep() override { frames.emplace_back("beep"); }

    std::vector<std::string> frames;
};

struct TimedKey {
    Instant afterPlayBegan;
    std::string_view key;
};

// The title's key at 0.5 s; the calibration then sleeps to 1.01 s past it, where play begins.
constexpr Instant kTitleKey = 500ms;
// Every timed key is offset by this instant. If calibration took longer or shorter, the keys would
// fall in other passes than playByPasses works out.
constexpr Instant kPlayBegins = kTitleKey + 1010ms;

// Kept in rising order of time, because playByPasses hands them out in list order. Two keys share
// 5 ms, 361 ms and 719.9 ms lie just inside the ends of one 360 ms chaser step, and 1200 ms falls
// exactly on the start of a 400 us pass.
const std::vector<TimedKey> kKeys = {
    {5ms, keys::kLeft}, {5ms, keys::kLeft},    {120ms, keys::kUp},
    {361ms, keys::kUp}, {700ms, keys::kRight}, {719'900us, keys::kRight},
    {1200ms, "x"},      {1201ms, keys::kDown}, {2500ms, keys::kDown},
};

struct Outcome {
    std::vector<std::string> frames;
    GameState state{};
    std::vector<std::string> notes;
};

// One game from the title to its end, with the title's key and then `keyboard` for play.
Outcome playOneGame(Keyboard& keyboard, Clock& calibrationClock, PassPace& pace) {
    // The log is declared before the screen that points to it, and so outlives it. Clock values
    // and generator start the same for each game, which leaves the arguments as the only source of
    // a difference.
    FrameLog log;
    Screen screen(&log);
    fakes::RecordingSpeaker speaker;
    fakes::FakeClock clock(43200.0, 0.0);
    RandomGenerator random;
    fakes::MemoryRecordStore records;
    ErrorTrap trap;
    Outcome outcome;
    // A whole game at a count of 20,000 makes tens of thousands of passes.
    fakes::BoundedPace bounded([&outcome] { return fakes::describeState(outcome.state); }, pace,
                               1'000'000);
    GameServices services{.screen = screen,
                          .keyboard = keyboard,
                          .speaker = speaker,
                          .clock = clock,
                          .random = random,
                          .records = records,
                          .trap = trap,
                          .calibrationClock = calibrationClock,
                          .pace = bounded};
    // PlayOver is the expected end of a game; any other exception goes on to the test and fails
    // it.
    try {
        startGame(services, outcome.state);
    } catch (const PlayOver&) {
    }
    outcome.frames = std::move(log.frames);
    outcome.notes = speaker.events;
    return outcome;
}

// The game on a fake timeline, its keys coming at their times.
Outcome playOnTime() {
    fakes::FakeTimeline timeline;
    fakes::TimedKeyboard keys(timeline);
    keys.typeAt(kTitleKey, "t");
    for (const TimedKey& k : kKeys)
        keys.typeAt(kPlayBegins + k.afterPlayBegan, k.key);
    // One object fills all three roles below, so that keys, calibration and pace share one
    // timeline.
    PassClock passes(keys, timeline);
    return playOneGame(passes.keyboard(), passes.calibrationClock(), passes);
}

// The same game counted in passes alone: each key polled by the pass whose time it came in.
Outcome playByPasses() {
    // Calibration still needs time to pass, so it gets a timeline of its own; play itself never
    // looks at it.
    fakes::FakeTimeline calibrationTime;
    CalibrationClock calibrationClock(calibrationTime);
    fakes::ScriptedKeyboard keys;
    keys.type("t");
    std::int64_t polled = 0;
    for (const TimedKey& k : kKeys) {
        // Passes count from 1: 5 ms holds 12 whole passes of 400 us, so the key belongs to pass
        // 13. A poll takes one key, so the second key at 5 ms moves on to pass 14.
        const std::int64_t pass = std::max<std::int64_t>(
            k.afterPlayBegan / Instant(PassLengths::kInnerPass) + 1, polled + 1);
        // Fills the passes between two keys with empty polls: 12 before the first key, none
        // between passes 13 and 14.
        keys.idle(static_cast<int>(pass - polled - 1));
        keys.type(k.key);
        polled = pass;
    }
    keys.idleForever();
    return playOneGame(keys, calibrationClock, PassPace::none());
}

TEST(PassClock, KeysAtTheirTimesPlayTheGameTheirPassesPlay) {
    const Outcome onTime = playOnTime();
    const Outcome byPasses = playByPasses();

    // Checked first, and fatal, because the number of inner passes in each chaser step depends on
    // this count.
    ASSERT_EQ(onTime.state.calibrationCount, 20000.0);
    EXPECT_EQ(onTime.frames, byPasses.frames);
    EXPECT_EQ(onTime.notes, byPasses.notes);
    EXPECT_EQ(onTime.state.score, byPasses.state.score);
    EXPECT_EQ(onTime.state.playerRow, byPasses.state.playerRow);
    EXPECT_EQ(onTime.state.playerCol, byPasses.state.playerCol);
    EXPECT_EQ(onTime.state.chaserRow, byPasses.state.chaserRow);
    EXPECT_EQ(onTime.state.chaserCol, byPasses.state.chaserCol);
}

TEST(PassClock, TheSameTimesAndKeysGiveTheSameGameToTheLastDraw) {
    const Outcome first = playOnTime();
    const Outcome second = playOnTime();

    // Guards against a game that showed almost nothing, since two empty logs would also be equal.
    EXPECT_GT(first.frames.size(), 10U);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.state.score, second.state.score);
}

}  // namespace
}  // namespace zep
