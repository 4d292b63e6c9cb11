#include "tones/NoteTones.hpp"

#include <algorithm>
#include <array>

namespace zep {

namespace {

// The twelve semitones of octave 6, equal-tempered with A at 7040 Hz, in whole hertz.
constexpr std::array<int, 12> kOctaveSixPitches = {4186, 4435, 4699, 4978, 5274, 5588,
                                                   5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kTopOctave = 6;
// A whole note at tempo 1 lasts this many units; a unit lasts one and a half ticks.
constexpr long kUnitsPerWholeNoteAtTempoOne = 96000;
// Tick counts and divisors are 16-bit.
constexpr long kMaxWord = 65535;

std::uint16_t unitsToTicks(long units) noexcept {
    return static_cast<std::uint16_t>(std::min(units + units / 2, kMaxWord));
}

}  // namespace

std::optional<int> semitoneOfLetter(char letter) noexcept {
    // The semitones of C, D, E, F, G, A and B counted from C = 1.
    switch (letter) {
        case 'C':
        case 'c':
            return 1;
        case 'D':
        case 'd':
            return 3;
        case 'E':
        case 'e':
            return 5;
        case 'F':
        case 'f':
            return 6;
        case 'G':
        case 'g':
            return 8;
        case 'A':
        case 'a':
            return 10;
        case 'B':
        case 'b':
            return 12;
        default:
            return std::nullopt;
    }
}

int noteFrequency(int semitone, int octave) noexcept {
    const int pitch = kOctaveSixPitches.at(static_cast<std::size_t>(semitone - 1));
    const int halvings = kTopOctave - octave;
    if (halvings <= 0) return pitch;
    return (pitch + (1 << (halvings - 1))) >> halvings;
}

std::uint16_t toneDivisor(int frequency) noexcept {
    const long divisor = static_cast<long>(kTimerClockHz) / std::max(frequency, 1);
    return static_cast<std::uint16_t>(std::clamp(divisor, 1L, kMaxWord));
}

NoteTicks noteTicks(const MusicSettings& settings) noexcept {
    const long units =
        kUnitsPerWholeNoteAtTempoOne / (static_cast<long>(settings.tempo) * settings.noteLength);
    const long sounding = std::max(units * settings.soundingEighths / 8, 1L);
    const long gap = units * (8 - settings.soundingEighths) / 8;
    return {unitsToTicks(sounding), unitsToTicks(gap)};
}

std::optional<NoteEntries> noteEntries(char letter, const MusicSettings& settings) noexcept {
    const auto semitone = semitoneOfLetter(letter);
    if (!semitone) return std::nullopt;
    const NoteTicks ticks = noteTicks(settings);
    NoteEntries entries{{ToneEntry::Kind::Note, ticks.sounding,
                         toneDivisor(noteFrequency(*semitone, settings.octave))},
                        std::nullopt};
    if (ticks.gap > 0) entries.gap = ToneEntry{ToneEntry::Kind::Gap, ticks.gap, 0};
    return entries;
}

}  // namespace zep
