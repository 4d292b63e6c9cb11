#pragma once

#include <cstdint>

namespace zep {

enum class TrapState : std::uint8_t { Disarmed, Armed, Fired };

// The program-wide error trap: armed at the start of each game, it catches the game's first
// error once; a new game disarms it.
class ErrorTrap {
public:
    void armErrorTrap() noexcept { trapState_ = TrapState::Armed; }
    void disarm() noexcept { trapState_ = TrapState::Disarmed; }
    // Armed: fires and returns true (the error is caught). Otherwise returns false.
    bool fire() noexcept;

    [[nodiscard]] TrapState trapState() const noexcept { return trapState_; }

private:
    TrapState trapState_ = TrapState::Disarmed;
};

}  // namespace zep
