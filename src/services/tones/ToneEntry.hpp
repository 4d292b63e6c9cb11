#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace zep {

// The input clock of the PC timer chip; a tone sounds at kTimerClockHz / divisor Hz.
inline constexpr std::uint32_t kTimerClockHz = 1193180;
// One tick of the tone player lasts this many timer clocks (32 ticks per system timer tick).
inline constexpr std::uint32_t kTimerClocksPerTick = 2048;
// A count of the tone player's ticks as a length of time.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<kTimerClocksPerTick, kTimerClockHz>>;

// The length of `count` ticks in whole nanoseconds, rounded down: no tick ends sooner.
constexpr std::chrono::nanoseconds tickLength(std::int64_t count) noexcept {
    return std::chrono::floor<std::chrono::nanoseconds>(Ticks(count));
}
// The same in milliseconds, unrounded.
constexpr double tickMilliseconds(std::int64_t count) noexcept {
    return std::chrono::duration<double, std::milli>(Ticks(count)).count();
}

// One timed piece of sound: the sounding part of a note, or the silence after it.
struct ToneEntry {
    enum class Kind : std::uint8_t { Note, Gap };

    Kind kind = Kind::Gap;
    std::uint16_t ticks = 1;    // 1 to 65535 ticks
    std::uint16_t divisor = 0;  // the tone of a note entry; a gap is silent
};

}  // namespace zep
