#pragma once

#include <cstddef>
#include <string>

#include "core/RandomGenerator.hpp"
#include "screen/Screen.hpp"
#include "fakes/FakeClock.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/ScriptedKeyboard.hpp"
#include "game/GameServices.hpp"
#include "errors/ErrorTrap.hpp"

namespace zep::fakes {

// Everything a game works with, backed by fakes; the screen has no display.
struct FakeGameServices {
    explicit FakeGameServices(double clockStep = 0.001) : clock(43200.0, clockStep) {}

    Screen screen;
    ScriptedKeyboard keyboard;
    RecordingSpeaker speaker;
    FakeClock clock;
    RandomGenerator random;
    MemoryRecordStore records;
    ErrorTrap trap;
    GameServices services{screen, keyboard, speaker, clock, random, records, trap};
};

// The codes of `length` cells from (row, column) on.
inline std::string textAt(const Screen& screen, int row, int column, std::size_t length) {
    return screen.rowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

// The codes of a row from `column` on, without the blanks at its end.
inline std::string trimmedRow(const Screen& screen, int row, int column = 1) {
    std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace zep::fakes
