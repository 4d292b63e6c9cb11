/*
 * Answers one error per arming by writing the default record; errors met while disarmed or already
 * fired are thrown on.
 */
#include "errors/ErrorTrap.hpp"

#include "core/ProgramError.hpp"
#include "core/RecordStore.hpp"

namespace zep {

bool ErrorTrap::fire() noexcept {
    if (trapState_ != TrapState::Armed) return false;
    trapState_ = TrapState::Fired;
    return true;
}

void ErrorTrap::recover(const ProgramError& error, RecordStore& records) {
    if (!fire()) throw error;
    records.writeDefaultRecord();
}

}  // namespace zep
