#pragma once

#include <cstdint>
#include <optional>

#include "tones/ToneEntry.hpp"

namespace zep {

// The settings a note is played with. Nothing the game plays changes them.
struct MusicSettings {
    int octave = 4;
    int noteLength = 4;       // 4: a quarter note
    int tempo = 120;          // quarter notes per minute
    int soundingEighths = 7;  // normal articulation: sounds 7/8 of the length, silent the rest
    bool foreground = true;   // playNote waits until under 2 notes wait and under 2 ticks are left
};

// The semitone 1 to 12 (C = 1) that a note letter of either case names; none for other characters.
std::optional<int> semitoneOfLetter(char letter) noexcept;

// Whole hertz of a semitone in an octave 0 to 6: the octave-6 pitch halved once per octave below,
// rounding half up.
int noteFrequency(int semitone, int octave) noexcept;

// The timer divisor of a frequency in whole hertz.
std::uint16_t toneDivisor(int frequency) noexcept;

// Tick counts of a note's two parts; a gap of 0 ticks means no gap entry.
struct NoteTicks {
    std::uint16_t sounding = 0;
    std::uint16_t gap = 0;
};
NoteTicks noteTicks(const MusicSettings& settings) noexcept;

// The entries a note letter adds to the tone queue.
struct NoteEntries {
    ToneEntry note;
    std::optional<ToneEntry> gap;
};
std::optional<NoteEntries> noteEntries(char letter, const MusicSettings& settings) noexcept;

}  // namespace zep
