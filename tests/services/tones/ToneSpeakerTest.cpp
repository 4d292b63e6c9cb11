#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/ManualToneDevice.hpp"
#include "tones/ToneSpeaker.hpp"

namespace zep {
namespace {

using fakes::ToneEvent;

constexpr std::uint16_t kG = 760;
constexpr std::uint16_t kC = 1139;

// A speaker on a manual device, the device kept at hand to advance time.
struct ManualSpeaker {
    ManualSpeaker() {
        auto owned = std::make_unique<fakes::ManualToneDevice>();
        device = owned.get();
        speaker = std::make_unique<ToneSpeaker>(std::move(owned));
    }

    // Plays a text and returns how many ticks playNote held the caller.
    long play(std::string_view text) {
        const long before = device->ticks();
        speaker->playNote(text);
        return device->ticks() - before;
    }

    // The ticks at which a tone started.
    [[nodiscard]] std::vector<long> toneStarts() const {
        std::vector<long> starts;
        for (const auto& e : device->events()) {
            if (e.divisor != 0) starts.push_back(e.tick);
        }
        return starts;
    }

    fakes::ManualToneDevice* device;
    std::unique_ptr<ToneSpeaker> speaker;
};

class ToneSpeakerTest : public ::testing::Test, protected ManualSpeaker {};

TEST_F(ToneSpeakerTest, IdlePlayerReturnsAtOnceAndSoundsTheWholeNote) {
    EXPECT_EQ(play("C"), 0);
    EXPECT_EQ(device->events(), (std::vector<ToneEvent>{{0, 0, false}}))
        << "nothing sounds before the first tick";

    device->advance(299);
    EXPECT_TRUE(speaker->playerState().playing) << "the gap's last tick";
    device->advance(1);
    EXPECT_FALSE(speaker->playerState().playing);
    EXPECT_EQ(
        device->events(),
        (std::vector<ToneEvent>{{0, 0, false}, {1, kC, false}, {263, 0, false}, {300, 0, false}}))
        << "262 ticks of C from the first tick, then 37 silent ticks until the player stops";
}

TEST_F(ToneSpeakerTest, NoteTextsSoundTheirLetters) {
    struct Case {
        std::string text;
        std::vector<std::uint16_t> tones;
    };
    const std::vector<Case> cases = {
        {"g", {kG}}, {"G", {kG}},  {" \tg\t ", {kG}}, {"C", {kC}},
        {"c", {kC}}, {"xH9#", {}}, {"gC", {kG, kC}},  {"a B", {677, 603}},
    };
    for (const auto& c : cases) {
        ManualSpeaker fresh;
        fresh.play(c.text);
        fresh.speaker->waitUntilIdle();
        EXPECT_EQ(fresh.device->tones(), c.tones) << '"' << c.text << '"';
    }
}

TEST_F(ToneSpeakerTest, SecondNoteWaitsForTheEntryNowSoundingToReachItsLastTick) {
    struct Case {
        long delay;           // ticks from the first playNote to the second
        long returnsAt;       // tick after which the second playNote returns
        long secondStartsAt;  // tick at which the second note sounds
    };
    const Case cases[] = {
        {0, 262, 300},    // both before the first tick: two notes waiting
        {58, 262, 300},   // 100 ms in: the first note's sounding part ends
        {262, 262, 300},  // on the sounding part's last tick: no wait
        {263, 299, 300},  // in the gap: the gap reaches its last tick
        {300, 300, 301},  // the player has stopped: a fresh start
    };
    for (const auto& c : cases) {
        ManualSpeaker fresh;
        fresh.play("g");
        fresh.device->advance(c.delay);
        fresh.play("g");
        EXPECT_EQ(fresh.device->ticks(), c.returnsAt) << "delay " << c.delay;
        fresh.device->runOut();
        EXPECT_EQ(fresh.toneStarts(), (std::vector<long>{1, c.secondStartsAt}))
            << "delay " << c.delay;
        EXPECT_EQ(fresh.device->events().back().tick, c.secondStartsAt + 299)
            << "delay " << c.delay;
    }
}

TEST_F(ToneSpeakerTest, ResetCutsTheNoteAndEmptiesTheQueue) {
    play("g");
    play("g");
    device->advance(10);
    speaker->reset();

    const auto state = speaker->playerState();
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.queued, 0U);
    EXPECT_EQ(state.waitingNotes, 0);
    EXPECT_EQ(state.ticksLeft, 0);
    EXPECT_EQ(device->events().back(), (ToneEvent{272, 0, true}));

    const auto eventsAfterReset = device->events().size();
    device->advance(600);
    EXPECT_EQ(device->events().size(), eventsAfterReset) << "nothing left to sound";

    EXPECT_EQ(play("C"), 0) << "the next game starts from an idle player";
    device->advance(1);
    EXPECT_EQ(device->events().back(), (ToneEvent{873, kC, false}));
}

TEST_F(ToneSpeakerTest, TextLongerThanTheQueueWaitsForRoomAndKeepsEveryNote) {
    // 20 notes are 40 entries for a queue of 38: the 20th note waits twice for room.
    const std::string text = "CDEFGABCDEFGABCDEFGA";
    const long held = play(text);

    // The 19th note starts at 1 + 18 * 299; the 20th then waits alone once it sounds for 261.
    EXPECT_EQ(held, 1 + 18 * 299 + 261);
    device->runOut();
    const auto starts = toneStarts();
    ASSERT_EQ(starts.size(), text.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i], 1 + static_cast<long>(i) * 299) << "note " << i + 1;
    }
    EXPECT_EQ(device->tones().front(), kC);
    EXPECT_EQ(device->tones().back(), 677);
}

}  // namespace
}  // namespace zep
