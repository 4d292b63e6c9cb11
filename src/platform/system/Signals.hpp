#pragma once

namespace zep {

// How the holder of the terminal gives it back and takes it again. Both steps also run inside
// signal handlers, so they may only make async-signal-safe calls: no allocation, no locks.
struct TerminalModeSteps {
    // Puts the terminal back as it was found. `fromSignal`: a handler calls, and no write may
    // block on a terminal nobody reads.
    void (*leave)(bool fromSignal) noexcept = nullptr;
    // Puts the terminal into the program's modes again, after a stop.
    void (*enter)() noexcept = nullptr;
    // Right before a stop, with the modes still taken: keeps what was typed and not read yet
    // (the keys of the burst that ended with the suspend character), which the shell would
    // otherwise read. Optional.
    void (*keepInput)() noexcept = nullptr;
};

// The program's signal handling while it holds the terminal, installed once at a time:
// - every signal whose default ends the process, and every crash, runs the emergency actions,
//   leaves the terminal's modes and then ends the process by that same signal (a signal the
//   caller ignores, such as SIGHUP under nohup or SIGPIPE, stays ignored; crashes are always
//   caught, on an alternate stack so that a stack overflow is caught too);
// - SIGXFSZ is ignored, so that a file-size limit fails the write that meets it (EFBIG);
// - a stop from the keyboard or from outside (SIGTSTP) leaves the modes, stops, and takes them
//   again on return; SIGCONT takes them again after any stop. Where the stop would be
//   discarded (an orphaned process group), or was, a pause is asked for instead
//   (`takePauseRequest`), and the modes stay;
// - a window change, or a return from a stop, is noted for `takeResize` and wakes the pipe
//   behind `resizeWakeDescriptor`;
// - the modes are left at exit() as well.
// The modes count as taken from the moment this returns; the caller enters them itself.
void installSignalHandlers(TerminalModeSteps steps);
// Puts back the dispositions and the signal stack that `installSignalHandlers` found.
void uninstallSignalHandlers() noexcept;

// Keeps the signals that the handlers above answer for the process (all but the crashes) from
// the calling thread, so that they reach the game's own thread: called first by every thread
// the program starts beside it, whose handlers would otherwise race the game's.
void keepProcessSignalsFromThisThread() noexcept;

// Leaves the terminal's modes now, unless a signal or an earlier call has left them already.
void leaveTerminalModes() noexcept;

// True once after each resize (and after each return from a stop, which needs a full
// redraw). Costs one atomic load when nothing happened.
bool takeResize() noexcept;
// Waits, without spinning, until the next resize; returns at once if one is pending. Without
// a wake pipe it looks for one every 100 ms.
void waitForResize() noexcept;
// True once after each stop request that could not stop the program, which is to pause
// instead. Every request also wakes the pipe behind `resizeWakeDescriptor`.
bool takePauseRequest() noexcept;

// A descriptor that turns readable on a resize, for a wait on input and resizes at once; -1
// while no handlers are installed, or when the pipe could not be made.
int resizeWakeDescriptor() noexcept;

}  // namespace zep
