/*
 * Looks a key up in a fixed table of the four arrows and yields its one-cell step, rows growing
 * downward and columns to the right.
 */
#include "game/Movement.hpp"

#include <array>
#include <utility>

#include "core/Keys.hpp"

namespace zep {

std::optional<Movement> movementOf(std::string_view key) noexcept {
    static constexpr std::array<std::pair<std::string_view, Movement>, 4> kMoves{{
        {keys::kUp, {-1.0, 0.0}},
        {keys::kDown, {1.0, 0.0}},
        {keys::kLeft, {0.0, -1.0}},
        {keys::kRight, {0.0, 1.0}},
    }};
    for (const auto& [moveKey, movement] : kMoves) {
        if (key == moveKey) return movement;
    }
    return std::nullopt;
}

}  // namespace zep
