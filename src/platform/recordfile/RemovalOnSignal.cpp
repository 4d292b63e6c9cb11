#include "recordfile/RemovalOnSignal.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

#include "system/EmergencyStop.hpp"

namespace zep {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the flag");

// Written only while `armed` is false; the handler reads it only after seeing `armed` true.
// Globals, as the signal handlers reach nothing else.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
std::array<char, PATH_MAX> pendingName{};
std::atomic<bool> armed{false};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Runs inside a signal handler: one exchange and one unlink, both async-signal-safe.
void removePendingName() noexcept {
    if (armed.exchange(false, std::memory_order_acquire)) ::unlink(pendingName.data());
}

}  // namespace

RemovalOnSignal::RemovalOnSignal(std::string_view path) noexcept {
    addEmergencyAction(removePendingName);
    armed.store(false, std::memory_order_release);
    // A name too long for the buffer could not have been created anyway.
    if (path.size() >= pendingName.size()) return;
    std::memcpy(pendingName.data(), path.data(), path.size());
    pendingName[path.size()] = '\0';
    armed.store(true, std::memory_order_release);
}

RemovalOnSignal::~RemovalOnSignal() {
    armed.store(false, std::memory_order_release);
}

}  // namespace zep
