/*
 * Checks the steps from a note letter to tone entries: letter to semitone, semitone and octave to
 * frequency, frequency to divisor, and tempo and note length to ticks. The last test runs them
 * together through noteEntries, whose results match the single steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tones/NoteTones.hpp"

namespace zep {
namespace {

TEST(NoteTonesTest, LettersGiveTheirSemitoneFrequencyAndDivisorInOctaveFour) {
    struct Case {
        char letter;
        int semitone;
        int frequency;
        int divisor;
    };
    const Case cases[] = {
        {'C', 1, 1047, 1139}, {'c', 1, 1047, 1139}, {'D', 3, 1175, 1015},
        {'E', 5, 1319, 904},  {'F', 6, 1397, 854},  {'G', 8, 1568, 760},
        {'g', 8, 1568, 760},  {'A', 10, 1760, 677}, {'b', 12, 1976, 603},
    };
    for (const auto& c : cases) {
        const auto semitone = semitoneOfLetter(c.letter);
        // Leaves the test if the letter was not recognised, since the next line reads the value.
        ASSERT_TRUE(semitone) << c.letter;
        EXPECT_EQ(*semitone, c.semitone) << c.letter;
        // Takes the semitone from the table rather than from the call above, so that each step is
        // judged on its own.
        EXPECT_EQ(noteFrequency(c.semitone, 4), c.frequency) << c.letter;
        EXPECT_EQ(toneDivisor(c.frequency), c.divisor) << c.letter;
    }
    for (const char other : {'H', 'h', ' ', '#', '1', '\0'}) {
        EXPECT_FALSE(semitoneOfLetter(other)) << static_cast<int>(other);
    }
}

// Octave 6 is equal-tempered with A at 7040 Hz, each semitone to the nearest hertz.
TEST(NoteTonesTest, TheTopOctaveIsEqualTemperedFromA) {
    for (int semitone = 1; semitone <= 12; ++semitone) {
        // Semitone 10 is A, where the exponent is 0 and the result 7040. Semitone 1 lies nine
        // steps lower and gives about 4186.
        const double exact = 7040.0 * std::exp2((semitone - 10) / 12.0);
        EXPECT_EQ(noteFrequency(semitone, 6), static_cast<int>(std::lround(exact)))
            << "semitone " << semitone;
    }
}

// Lower octaves halve the already rounded top value: 4435 / 2 = 2217.5 becomes 2218, whereas the
// unrounded pitch would give 2217.
TEST(NoteTonesTest, OctavesHalveTheTopPitchRoundingHalfUp) {
    struct Case {
        int semitone;
        int octave;
        int frequency;
    };
    const Case cases[] = {
        {10, 6, 7040}, {10, 5, 3520},  // exact
        {2, 5, 2218},                  // 4435 / 2 = 2217.5 rounds up
        {1, 0, 65},                    // 4186 / 64 = 65.4
        {12, 3, 988},                  // 7902 / 8 = 987.75
    };
    for (const auto& c : cases) {
        EXPECT_EQ(noteFrequency(c.semitone, c.octave), c.frequency)
            << "semitone " << c.semitone << " octave " << c.octave;
    }
}

// Seven eighths of a note sound and one eighth is silent, and fractions are dropped. The figures
// fit one and a half ticks a unit: 175 units make 262.5, kept as 262, and 25 make 37.5, kept as
// 37.
TEST(NoteTonesTest, NoteLengthBecomesSoundingAndGapTicks) {
    struct Case {
        int tempo;
        int noteLength;
        std::uint16_t sounding;
        std::uint16_t gap;
    };
    const Case cases[] = {
        {120, 4, 262, 37},   // the game's notes: 200 units, 175 sounding and 25 silent
        {32, 1, 3937, 562},  // 3000 units
        {255, 64, 6, 0},     // 5 units: the gap rounds to nothing
    };
    for (const auto& c : cases) {
        MusicSettings settings;
        settings.tempo = c.tempo;
        settings.noteLength = c.noteLength;
        const NoteTicks ticks = noteTicks(settings);
        EXPECT_EQ(ticks.sounding, c.sounding) << "tempo " << c.tempo << " L" << c.noteLength;
        EXPECT_EQ(ticks.gap, c.gap) << "tempo " << c.tempo << " L" << c.noteLength;
    }
}

TEST(NoteTonesTest, NoteEntriesLeaveOutAnEmptyGap) {
    // Default settings give the same 262 and 37 ticks as tempo 120 with length 4.
    const auto g = noteEntries('g', MusicSettings{});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->note.kind, ToneEntry::Kind::Note);
    EXPECT_EQ(g->note.ticks, 262);
    EXPECT_EQ(g->note.divisor, 760);
    ASSERT_TRUE(g->gap);
    EXPECT_EQ(g->gap->kind, ToneEntry::Kind::Gap);
    EXPECT_EQ(g->gap->ticks, 37);

    MusicSettings fast;
    fast.tempo = 255;
    fast.noteLength = 64;
    const auto quick = noteEntries('C', fast);
    ASSERT_TRUE(quick);
    // A gap of zero ticks is left out altogether, so no empty entry reaches the queue.
    EXPECT_FALSE(quick->gap);

    EXPECT_FALSE(noteEntries('x', MusicSettings{}));
}

}  // namespace
}  // namespace zep
