/*
 * Keeps the actions in a fixed table of atomic slots, which a signal handler can walk without
 * locks or allocation.
 */
#include "system/EmergencyStop.hpp"

#include <array>
#include <atomic>

namespace zep {

namespace {

constexpr std::size_t kSlots = 4;
std::array<std::atomic<EmergencyAction>, kSlots> actions{};

}  // namespace

void addEmergencyAction(EmergencyAction action) noexcept {
    for (auto& slot : actions) {
        EmergencyAction expected = nullptr;
        // Stops at the slot that already holds the action, or claims the first empty one.
        if (slot.load() == action || slot.compare_exchange_strong(expected, action)) return;
    }
}

void runEmergencyActions() noexcept {
    for (auto& slot : actions) {
        if (const EmergencyAction action = slot.load()) action();
    }
}

}  // namespace zep
