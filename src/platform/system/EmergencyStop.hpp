#pragma once

namespace zep {

// Work that must happen even when the program dies of a signal, such as silencing a speaker that
// would otherwise go on sounding. Each action runs inside a signal handler, so it may only make
// async-signal-safe calls.
using EmergencyAction = void (*)() noexcept;

// Registers an action (a few at most; registering the same one twice keeps one).
void addEmergencyAction(EmergencyAction action) noexcept;

// Runs the registered actions; called by the handlers of the signals that end the program.
void runEmergencyActions() noexcept;

}  // namespace zep
