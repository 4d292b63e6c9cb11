#include "terminal/TerminalSession.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/EmergencyStop.hpp"
#include "terminal/CursorStyleReply.hpp"

namespace zep {
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers may only touch lock-free atomics");

// Every signal whose default action ends the process, apart from the crashes below.
constexpr std::array kExitSignals = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,  SIGPIPE, SIGUSR1,
                                     SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU, SIGXFSZ,
                                     SIGSYS,  SIGTRAP, SIGPWR,    SIGSTKFLT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kOtherSignals = {SIGWINCH, SIGTSTP, SIGCONT};

constexpr std::string_view kEnter = "\x1b[?25l\x1b[?7l";  // cursor hidden, autowrap off
// CAN first: a terminal abandons an escape sequence that a signal cut in half, instead of
// taking the restore as the rest of it.
constexpr std::string_view kCancel = "\x18";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kLeave = "\x1b[?7h\x1b[?25h";  // autowrap on, cursor visible
// How long a handler waits for a terminal that takes no output before it gives up on it.
constexpr int kSignalWriteBudgetMs = 100;

// A fixed buffer that handlers can fill without allocating.
class SignalSafeText {
public:
    void add(std::string_view text) noexcept {
        for (char c : text) {
            if (size_ < data_.size()) data_[size_++] = c;
        }
    }
    void addNumber(int value) noexcept {
        std::array<char, 12> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < digits.size());
        while (count > 0)
            add(std::string_view(&digits[--count], 1));
    }
    [[nodiscard]] std::string_view view() const noexcept { return {data_.data(), size_}; }

private:
    std::array<char, 128> data_{};
    std::size_t size_ = 0;
};

// Everything the signal handlers read. Set up before the handlers are installed; afterwards
// only the atomics change.
struct SessionState {
    std::atomic<bool> exists{false};
    std::atomic<bool> active{false};  // the terminal is in the game's modes
    int inputFd = -1;
    int outputFd = -1;
    // The output opened a second time, non-blocking, for handlers that must not hang on a
    // terminal nobody reads; -1 where it cannot be opened.
    int quietOutputFd = -1;
    bool rawMode = false;
    // Output goes elsewhere (a pipe): the input terminal gets its modes back as well.
    bool resetInputTerminal = false;
    termios cooked{};
    termios raw{};
    SignalSafeText cursorReset;
    std::atomic<int> cursorStyle{-1};  // the terminal's own, once it has said; -1 unknown
    std::atomic<bool> awaitingReply{false};
    std::atomic<int> exitRow{0};
    std::atomic<int> exitColumn{0};
    std::atomic<bool> resized{false};
    int wakeRead = -1;
    int wakeWrite = -1;
    std::array<struct sigaction, NSIG> previous{};
    stack_t previousStack{};
};

SessionState state;  // shared with the signal handlers by necessity

// The handlers' alternate stack, so that a stack overflow can still restore the terminal.
alignas(16) std::array<char, std::size_t{64} * 1024> alternateStack;

void writeAll(int fd, std::string_view bytes) noexcept {
    int attempts = 0;
    while (!bytes.empty() && attempts < 100) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        } else {
            ++attempts;
        }
    }
}

// Writes what the terminal takes within the budget and gives up on the rest.
void writeWithoutBlocking(int fd, std::string_view bytes, int budgetMs) noexcept {
    int waitedMs = 0;
    constexpr int kStepMs = 10;
    while (!bytes.empty()) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, kStepMs) <= 0 || (out.revents & POLLOUT) == 0) {
            waitedMs += kStepMs;
            if (waitedMs >= budgetMs) return;
            continue;
        }
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

// The bytes that put the terminal back. The cursor goes to the screen's cursor; from the
// pending-wrap column it goes to column 1 of the row below (scrolling on the last row). The
// line feed is sent after cooked mode is back, and from column 1 it needs no carriage return.
SignalSafeText restoreSequence() noexcept {
    SignalSafeText text;
    text.add(kCancel);
    text.add(kResetAttributes);
    const int row = state.exitRow.load(std::memory_order_relaxed);
    const int column = state.exitColumn.load(std::memory_order_relaxed);
    if (row > 0 && column > 0) {
        text.add("\x1b[");
        text.addNumber(row);
        if (column > 80) {
            text.add("H\n");
        } else {
            text.add(";");
            text.addNumber(column);
            text.add("H");
        }
    }
    const int style = state.cursorStyle.load(std::memory_order_relaxed);
    if (style >= 0) {
        text.add("\x1b[");
        text.addNumber(style);
        text.add(" q");
    } else {
        text.add(state.cursorReset.view());
    }
    text.add(kLeave);
    return text;
}

// Modes first, without waiting for output to drain, so that a terminal nobody reads still
// gets cooked mode back; then the bytes, written without blocking from a handler. Every call
// is async-signal-safe.
void leaveGameModes(bool fromSignal) noexcept {
    if (state.rawMode) {
        tcsetattr(state.inputFd, TCSANOW, &state.cooked);
        // A reply still on its way would otherwise reach the shell as typed text.
        if (state.awaitingReply.load()) tcflush(state.inputFd, TCIFLUSH);
    }
    if (state.resetInputTerminal) {
        writeWithoutBlocking(state.inputFd, "\x18\x1b[0m\x1b[?7h\x1b[?25h", kSignalWriteBudgetMs);
    }
    const SignalSafeText bytes = restoreSequence();
    if (!fromSignal) {
        writeAll(state.outputFd, bytes.view());
    } else {
        const int fd = state.quietOutputFd >= 0 ? state.quietOutputFd : state.outputFd;
        writeWithoutBlocking(fd, bytes.view(), kSignalWriteBudgetMs);
    }
}

void enterGameModes() noexcept {
    if (state.rawMode) tcsetattr(state.inputFd, TCSANOW, &state.raw);
    writeAll(state.outputFd, kEnter);
}

void noteResize() noexcept {
    // The flag first: a waiter woken by the byte must find it set.
    state.resized.store(true, std::memory_order_relaxed);
    if (state.wakeWrite >= 0) (void)!::write(state.wakeWrite, "r", 1);
}

void drainWakeups() noexcept {
    std::array<char, 64> sink{};
    while (::read(state.wakeRead, sink.data(), sink.size()) > 0) {
    }
}

// Exit and crash signals: put the terminal back, then die of the signal as if unhandled (the
// handler was installed with SA_RESETHAND | SA_NODEFER, so `raise` acts at once). SIGPIPE is
// held back while the restore is written, so that a closed output cannot cut it short or end
// the program by another signal than the one that came.
void onFatalSignal(int signal) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    runEmergencyActions();
    if (state.active.exchange(false)) leaveGameModes(true);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
    raise(signal);
}

void onResize(int /*signal*/) {
    const int savedErrno = errno;
    noteResize();
    errno = savedErrno;
}

void setDisposition(int signal, void (*handler)(int), unsigned flags) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;  // NOLINT(cppcoreguidelines-pro-type-union-access)
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(flags);
    sigaction(signal, &action, nullptr);
}

// Resuming (after our own stop or a stop from outside): raw mode again and a full redraw.
void onContinue(int /*signal*/) {
    const int savedErrno = errno;
    if (state.active.load()) {
        enterGameModes();
        noteResize();
    }
    errno = savedErrno;
}

// A stop request: leave the terminal to the shell, stop, and take it back on return. The
// kernel drops the stop for an orphaned process group, so taking it back does not rely on
// SIGCONT.
void onStop(int signal) {
    const int savedErrno = errno;
    const bool active = state.active.load();
    if (active) leaveGameModes(true);
    setDisposition(signal, SIG_DFL, 0);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);  // the process has a tone thread
    raise(signal);
    setDisposition(signal, onStop, SA_RESTART);
    if (active) onContinue(SIGCONT);
    errno = savedErrno;
}

void restoreAtExit() {
    if (state.active.exchange(false)) leaveGameModes(false);
}

struct sigaction& previousOf(int signal) {
    return state.previous.at(static_cast<std::size_t>(signal));
}

void installHandlers() {
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    sigaltstack(&stack, &state.previousStack);
    constexpr unsigned kFatal = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : kExitSignals) {
        sigaction(signal, nullptr, &previousOf(signal));
        // A signal the caller chose to ignore (nohup, an ignored SIGPIPE) stays ignored.
        if (previousOf(signal).sa_handler != SIG_IGN) setDisposition(signal, onFatalSignal, kFatal);
    }
    for (int signal : kCrashSignals) {
        sigaction(signal, nullptr, &previousOf(signal));
        setDisposition(signal, onFatalSignal, kFatal);
    }
    for (int signal : kOtherSignals) {
        sigaction(signal, nullptr, &previousOf(signal));
    }
    setDisposition(SIGWINCH, onResize, SA_RESTART);
    setDisposition(SIGCONT, onContinue, SA_RESTART);
    if (previousOf(SIGTSTP).sa_handler != SIG_IGN) setDisposition(SIGTSTP, onStop, SA_RESTART);
}

void uninstallHandlers() {
    auto putBack = [](int signal) { sigaction(signal, &previousOf(signal), nullptr); };
    for (int signal : kExitSignals)
        putBack(signal);
    for (int signal : kCrashSignals)
        putBack(signal);
    for (int signal : kOtherSignals)
        putBack(signal);
    sigaltstack(&state.previousStack, nullptr);
}

// No echo, no line editing, no signals or flow control from keys, Enter kept as CR, 8-bit
// input, a read that returns at once with whatever is there, and line feeds sent as they are
// (the painter sends its own carriage returns).
termios rawFrom(const termios& cooked) {
    termios raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// A second, non-blocking opening of the output, whose flags the shell does not share.
int openQuietly(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    std::array<int, 2> wake{};
    if (pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) wake = {-1, -1};
    state.wakeRead = wake[0];
    state.wakeWrite = wake[1];
    state.inputFd = inputFd;
    state.outputFd = outputFd;
    state.quietOutputFd = openQuietly(outputFd);
    state.cursorReset = {};
    state.cursorReset.add(capabilities_.cursor.reset);
    state.cursorStyle = -1;
    state.exitRow = 0;
    state.exitColumn = 0;
    state.resized = false;
    state.rawMode = inputIsTerminal_ && tcgetattr(inputFd, &state.cooked) == 0;
    if (state.rawMode) state.raw = rawFrom(state.cooked);
    state.resetInputTerminal = inputIsTerminal_ && !outputIsTerminal_;
    const bool ask = inputIsTerminal_ && outputIsTerminal_ && capabilities_.cursor.canAsk;
    state.awaitingReply = ask;

    static const bool registered = std::atexit(restoreAtExit) == 0;
    (void)registered;
    installHandlers();
    state.active = true;
    enterGameModes();
    if (ask) writeAll(outputFd, kCursorStyleQuery);
}

TerminalSession::~TerminalSession() {
    restore();
    uninstallHandlers();
    for (int* fd : {&state.wakeRead, &state.wakeWrite, &state.quietOutputFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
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

void TerminalSession::setExitCursor(int row, int column) noexcept {
    state.exitRow.store(row, std::memory_order_relaxed);
    state.exitColumn.store(column, std::memory_order_relaxed);
}

void TerminalSession::takeCursorStyle(std::optional<int> style) noexcept {
    if (style) state.cursorStyle.store(*style, std::memory_order_relaxed);
    state.awaitingReply = false;
}

void TerminalSession::discardInput() const noexcept {
    if (inputIsTerminal_) tcflush(inputFd_, TCIFLUSH);
}

void TerminalSession::restore() noexcept {
    if (state.active.exchange(false)) leaveGameModes(false);
}

bool TerminalSession::takeResize() noexcept {
    if (!state.resized.exchange(false, std::memory_order_relaxed)) return false;
    drainWakeups();
    return true;
}

void TerminalSession::waitForResize() noexcept {
    while (!takeResize()) {
        if (state.wakeRead < 0) return;
        pollfd wake{state.wakeRead, POLLIN, 0};
        poll(&wake, 1, -1);
        // A byte whose flag was already taken would wake every poll: drop it.
        if (!state.resized.load(std::memory_order_relaxed)) drainWakeups();
    }
}

int TerminalSession::wakeDescriptor() noexcept {
    return state.wakeRead;
}

}  // namespace zep
