#include "terminal/TerminalSession.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "system/NonBlockingTwin.hpp"
#include "system/SignalSafeText.hpp"
#include "system/Signals.hpp"
#include "system/StandardErrorDetour.hpp"
#include "system/WriteAll.hpp"
#include "terminal/RestoreSequence.hpp"
#include "terminal/Sequences.hpp"

namespace zep {
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers may only touch lock-free atomics");

// How long a handler waits for a terminal that takes no output before it gives up on it.
constexpr int kSignalWriteBudgetMs = 100;
// The most typed bytes a stop keeps for after the return.
constexpr std::size_t kKeptInputSize = 4096;

// Everything the mode steps read, from signal handlers too. Set up before the handlers are
// installed; afterwards only the atomics change.
struct SessionState {
    std::atomic<bool> exists{false};
    int inputFd = -1;
    int outputFd = -1;
    // The output terminal opened a second time, non-blocking, for handlers that must not hang on
    // a terminal nobody reads; -1 where it cannot be opened, and for any other output (a file
    // opened again would be written from its start).
    int quietOutputFd = -1;
    // The input terminal opened a second time, non-blocking, for the stop's handler; -1 where
    // it cannot be opened.
    int quietInputFd = -1;
    // What was typed and not read yet when a stop came, for the keyboard after the return.
    std::array<char, kKeptInputSize> keptInput{};
    std::atomic<std::size_t> keptCount{0};
    bool rawMode = false;
    // Output goes elsewhere (a pipe): the input terminal gets its modes back as well.
    bool resetInputTerminal = false;
    termios cooked{};
    termios raw{};
    SignalSafeText<128> cursorReset;
    // The alternate screen's sequences; empty where the game draws on the shell's screen.
    SignalSafeText<kLongestScreenSequence + 1> enterScreen;
    SignalSafeText<kLongestScreenSequence + 1> leaveScreen;
    bool placeAfterLeaving = false;
    std::atomic<int> cursorStyle{-1};  // the terminal's own, once it has said; -1 unknown
    std::atomic<bool> shapeChanged{false};
    std::atomic<bool> awaitingReply{false};
    std::atomic<bool> writing{false};  // output is in the middle of a write
    std::atomic<int> exitRow{0};
    std::atomic<int> exitColumn{0};
    std::atomic<bool> exitWrapPending{false};
};

SessionState state;  // shared with the signal handlers by necessity

ExitLook exitLook(bool cancel) noexcept {
    return ExitLook{.cancel = cancel,
                    .leaveScreen = state.leaveScreen.view(),
                    .placeAfterLeaving = state.placeAfterLeaving,
                    .row = state.exitRow.load(std::memory_order_relaxed),
                    .column = state.exitColumn.load(std::memory_order_relaxed),
                    .wrapPending = state.exitWrapPending.load(std::memory_order_relaxed),
                    .shapeChanged = state.shapeChanged.load(std::memory_order_relaxed),
                    .cursorStyle = state.cursorStyle.load(std::memory_order_relaxed),
                    .cursorReset = state.cursorReset.view()};
}

// From a handler: the restore goes out at once if the terminal has room for it. A terminal that
// has stopped reading has none: what it has not taken yet is discarded to make room, and since
// that may cut a sequence, CAN goes first. A signal during a write sends CAN in any case.
void restoreFromSignal() noexcept {
    const bool quiet = state.quietOutputFd >= 0;
    const int fd = quiet ? state.quietOutputFd : state.outputFd;
    const bool cut = state.writing.load();
    SignalSafeText<256> bytes;
    appendRestore(bytes, exitLook(cut));
    // A blocking descriptor could hang on a full queue: it is always emptied first.
    if (quiet) {
        const ssize_t written = ::write(fd, bytes.view().data(), bytes.view().size());
        if (written == static_cast<ssize_t>(bytes.view().size())) return;
    }
    // Only a terminal's queue is discarded; a file or pipe keeps every byte, so no sequence is
    // cut unless the signal came during a write.
    const bool discarded = tcflush(fd, TCOFLUSH) == 0;
    SignalSafeText<256> again;
    appendRestore(again, exitLook(cut || discarded));
    writeWithoutBlocking(fd, again.view(), kSignalWriteBudgetMs);
}

// Modes first, without waiting for output to drain, so that a terminal nobody reads still
// gets cooked mode back; then the bytes, written without blocking from a handler. Every call
// is async-signal-safe.
void leaveGameModes(bool fromSignal) noexcept {
    turnStandardErrorBack();
    if (state.rawMode) {
        tcsetattr(state.inputFd, TCSANOW, &state.cooked);
        // A reply still on its way would otherwise reach the shell as typed text.
        if (state.awaitingReply.load()) tcflush(state.inputFd, TCIFLUSH);
    }
    if (state.resetInputTerminal) {
        SignalSafeText<32> input;
        appendRestore(input, ExitLook{});
        writeWithoutBlocking(state.inputFd, input.view(), kSignalWriteBudgetMs);
    }
    if (fromSignal) {
        restoreFromSignal();
        return;
    }
    SignalSafeText<256> bytes;
    appendRestore(bytes, exitLook(false));
    writeAll(state.outputFd, bytes.view());
}

// Before a stop: the bytes typed with the suspend character are read now, in order, or the
// shell would read them once it has the terminal.
void keepTypedInput() noexcept {
    if (!state.rawMode) return;
    const int fd = state.quietInputFd >= 0 ? state.quietInputFd : state.inputFd;
    std::size_t count = state.keptCount.load();
    while (count < state.keptInput.size()) {
        pollfd input{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) break;
        const ssize_t got =
            ::read(fd, state.keptInput.data() + count, state.keptInput.size() - count);
        if (got <= 0) break;
        count += static_cast<std::size_t>(got);
    }
    state.keptCount.store(count);
}

// `after` goes out in the same write, after the modes' own sequences.
void enterGameModesThen(std::string_view after) noexcept {
    turnStandardErrorAside();
    if (state.rawMode) tcsetattr(state.inputFd, TCSANOW, &state.raw);
    SignalSafeText<128> bytes;
    bytes.append(state.enterScreen.view());
    bytes.append(sequences::kEnterModes.view());
    bytes.append(after);
    writeAll(state.outputFd, bytes.view());
}

void enterGameModes() noexcept {
    enterGameModesThen({});
}

// Whether the terminal's suspend character may stop the game: it has one, and the caller does
// not ignore the stop signal (where nothing would stop, the character stays a key).
bool suspendCharacterStops(const termios& cooked) {
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    return cooked.c_cc[VSUSP] != _POSIX_VDISABLE && stop.sa_handler != SIG_IGN;
}

// No echo, no line editing, no flow control from keys, Enter kept as CR, 8-bit input with 0xFF
// read once (PARMRK would double it), a read that waits for one byte (VMIN=1: the game polls
// before it reads, and a shell that gets the terminal while the game cannot put it back, after
// SIGSTOP or SIGKILL, then waits for a key instead of reading an end of file), and
// line feeds sent as they are (the painter sends its own carriage returns). Of the signal keys
// only the terminal's own suspend character is left to the terminal, which stops the game with
// it wherever it stands, reading keys or not; Ctrl+C and Ctrl+\ come in as keys. The stop
// leaves the queued input and output alone (NOFLSH): a flush of the output could cut a sequence
// on its way to the screen. IEXTEN stays off, so no literal-next, discard or word-erase
// character is taken from the keys.
termios rawFrom(const termios& cooked) {
    termios raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (suspendCharacterStops(cooked)) {
        raw.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
        raw.c_cc[VDSUSP] = _POSIX_VDISABLE;  // a delayed suspend, where the system has one
#endif
    }
    return raw;
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd, TerminalCapabilities capabilities)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      outputIsTerminal_(isatty(outputFd) == 1),
      capabilities_(std::move(capabilities)) {
    if (state.exists.exchange(true)) {
        throw std::logic_error("only one terminal session may exist at a time");
    }
    state.inputFd = inputFd;
    state.outputFd = outputFd;
    state.quietOutputFd = outputIsTerminal_ ? openNonBlockingTwin(outputFd, O_WRONLY) : -1;
    state.quietInputFd = inputIsTerminal_ ? openNonBlockingTwin(inputFd, O_RDONLY) : -1;
    state.keptCount = 0;
    state.cursorReset = {};
    state.cursorReset.append(capabilities_.cursor.reset);
    state.enterScreen = {};
    state.leaveScreen = {};
    if (outputIsTerminal_) {
        state.enterScreen.append(capabilities_.enterAlternateScreen);
        state.leaveScreen.append(capabilities_.leaveAlternateScreen);
    }
    state.placeAfterLeaving = capabilities_.alternateScreenMayBeIgnored;
    state.cursorStyle = -1;
    state.shapeChanged = false;
    state.writing = false;
    state.exitRow = 0;
    state.exitColumn = 0;
    state.exitWrapPending = false;
    state.rawMode = inputIsTerminal_ && tcgetattr(inputFd, &state.cooked) == 0;
    if (state.rawMode) state.raw = rawFrom(state.cooked);
    state.resetInputTerminal = inputIsTerminal_ && !outputIsTerminal_;
    const bool ask = asksCursorStyle();
    state.awaitingReply = ask;

    installSignalHandlers(
        {.leave = leaveGameModes, .enter = enterGameModes, .keepInput = keepTypedInput});
    enterGameModesThen(ask ? sequences::kCursorStyleQuestions.view() : std::string_view{});
}

TerminalSession::~TerminalSession() {
    restore();
    uninstallSignalHandlers();
    endStandardErrorDetour();
    if (state.quietOutputFd >= 0) close(state.quietOutputFd);
    state.quietOutputFd = -1;
    if (state.quietInputFd >= 0) close(state.quietInputFd);
    state.quietInputFd = -1;
    state.exists = false;
}

TerminalSize TerminalSession::size() const {
    winsize window{};
    if (outputIsTerminal_ && ioctl(outputFd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 &&
        window.ws_row > 0) {
        return {window.ws_col, window.ws_row};
    }
    return {};
}

bool TerminalSession::usesAlternateScreen() const noexcept {
    return !state.leaveScreen.view().empty();
}

void TerminalSession::write(std::string_view bytes) noexcept {
    state.writing.store(true);
    writeAll(outputFd_, bytes);
    state.writing.store(false);
}

void TerminalSession::setExitCursor(int row, int column, bool wrapPending) noexcept {
    state.exitRow.store(row, std::memory_order_relaxed);
    state.exitColumn.store(column, std::memory_order_relaxed);
    state.exitWrapPending.store(wrapPending, std::memory_order_relaxed);
}

void TerminalSession::noteCursorShapeSet() noexcept {
    state.shapeChanged.store(true, std::memory_order_relaxed);
}

void TerminalSession::takeCursorStyle(std::optional<int> style) noexcept {
    if (style) state.cursorStyle.store(*style, std::memory_order_relaxed);
    state.awaitingReply = false;
}

void TerminalSession::discardInput() const noexcept {
    if (inputIsTerminal_) tcflush(inputFd_, TCIFLUSH);
}

std::string TerminalSession::takeKeptInput() {
    if (state.keptCount.load(std::memory_order_relaxed) == 0) return {};
    // The stop's handler fills the buffer on this same thread: it waits while it is emptied.
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    std::string kept(state.keptInput.data(), state.keptCount.load());
    state.keptCount.store(0);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return kept;
}

bool TerminalSession::takePauseRequest() noexcept {
    return zep::takePauseRequest();
}

void TerminalSession::restore() noexcept {
    leaveTerminalModes();
}

bool TerminalSession::takeResize() noexcept {
    return zep::takeResize();
}

void TerminalSession::waitForResize() noexcept {
    zep::waitForResize();
}

int TerminalSession::wakeDescriptor() noexcept {
    return resizeWakeDescriptor();
}

}  // namespace zep
