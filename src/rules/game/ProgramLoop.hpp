#pragma once

#include <functional>
#include <string_view>

#include "game/GameServices.hpp"

namespace zep {

// What the program learns about its surroundings before the first game.
struct ProgramEnvironment {
    bool inputRedirected = false;
    bool outputRedirected = false;
    // The short pause of the closing key wait; empty for none.
    std::function<void()> pause;
    // Takes the lines that say why the program stopped, as the error report's console does.
    std::function<void(std::string_view)> keepLine;
};

// Every way the program can go, one game after another, until the player says no, a Break
// stops it, or an error that the trap does not catch is reported. Returns the exit status (0).
int runProgram(GameServices& services, const ProgramEnvironment& environment);

// Clears what a finished game leaves behind outside its state: the trap disarmed, the sound
// stopped. Also the condition in which the first game starts.
void startNewGame(GameServices& services);

}  // namespace zep
