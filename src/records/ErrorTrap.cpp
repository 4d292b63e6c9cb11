/*
 * Firing spends the trap: further errors get false until it is armed again.
 */
#include "records/ErrorTrap.hpp"

namespace zep {

bool ErrorTrap::fire() noexcept {
    if (trapState_ != TrapState::Armed) return false;
    trapState_ = TrapState::Fired;
    return true;
}

}  // namespace zep
