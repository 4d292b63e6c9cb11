#pragma once

#include <array>

#include "core/Single.hpp"
#include "core/Text.hpp"

namespace zep {

// Five values numbered 1 to 5, as the game numbers its hearts and hazards; there is no element 0.
class FiveValues {
public:
    Single& operator[](int k) { return values_.at(static_cast<std::size_t>(k - 1)); }
    const Single& operator[](int k) const { return values_.at(static_cast<std::size_t>(k - 1)); }

private:
    std::array<Single, 5> values_{};
};

// Everything of one game. A new game starts from a value-initialised state.
struct GameState {
    Single titleColour;
    Single calibrationCount;
    Single calibrationStart;
    FiveValues heartRow;
    FiveValues heartCol;
    FiveValues hazardRow;
    FiveValues hazardCol;
    Single waveCounter;
    Single level;
    Single playerRow;
    Single playerCol;
    Single chaserRow;
    Single chaserCol;
    Single score;
    Single delayCount;
    Text lastKey;
};

}  // namespace zep
