#pragma once

#include <optional>
#include <string_view>

namespace zep {

// A step of the player, in rows and columns.
struct Movement {
    double rows;
    double columns;
};

// What each key does in play: the arrows move the player one cell; any other key moves it
// nowhere (and still counts as a move). Game over's "any key but an arrow" reads the same table.
std::optional<Movement> movementOf(std::string_view key) noexcept;

}  // namespace zep
