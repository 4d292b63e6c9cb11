#pragma once

#include <cstdint>

namespace zep {

class ProgramError;
class RecordStore;

enum class TrapState : std::uint8_t { Disarmed, Armed, Fired };

// The program-wide error trap: armed at the start of each game, it catches the game's first
// error once; a new game disarms it.
class ErrorTrap {
public:
    void armErrorTrap() noexcept { trapState_ = TrapState::Armed; }
    void disarm() noexcept { trapState_ = TrapState::Disarmed; }
    // Armed: fires and returns true (the error is caught). Otherwise returns false.
    bool fire() noexcept;
    // The trap's response to an error: when it fires, the default record replaces the record
    // file (an error there escapes, the trap having fired); otherwise the error is raised again.
    void recover(const ProgramError& error, RecordStore& records);

    [[nodiscard]] TrapState trapState() const noexcept { return trapState_; }

private:
    TrapState trapState_ = TrapState::Disarmed;
};

}  // namespace zep
