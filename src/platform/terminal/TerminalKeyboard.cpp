#include "terminal/TerminalKeyboard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "system/NonBlockingTwin.hpp"
#include "system/WakePipe.hpp"
#include "terminal/CursorStyleReply.hpp"

namespace zep {

namespace {

constexpr std::size_t kReadSize = 256;
constexpr int kWaitHookPeriodMs = 100;
// Bounds the draining of a pipe whose writer never pauses.
constexpr int kMaxDrainReads = 4096;
// Ctrl+L: redraw the screen.
constexpr std::string_view kRedrawKey = "\x0c";
// What poll() says of an input that hung up or failed.
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

TerminalKeyboard::TerminalKeyboard(int inputFd, InputEncoding encoding, Timeline& timeline)
    : fd_(inputFd),
      readFd_(inputFd),
      timeline_(timeline),
      inputIsTerminal_(::isatty(inputFd) == 1),
      decoder_(KeyDecoder::Options{.lineFeedIsEnter = !inputIsTerminal_, .encoding = encoding}) {
    if (!inputIsTerminal_) return;
    // Without a second opening (no /proc, no permission) the shared descriptor is read after
    // the poll, which waits only if someone else read the bytes in between.
    const int twin = openNonBlockingTwin(inputFd, O_RDONLY);
    if (twin >= 0) readFd_ = twin;
}

TerminalKeyboard::~TerminalKeyboard() {
    if (readFd_ != fd_) ::close(readFd_);
}

Text TerminalKeyboard::pollKey() {
    Text key = pollInput();
    while (tookRedrawKey(key))
        key = pollInput();
    return key;
}

bool TerminalKeyboard::tookRedrawKey(const Text& key) {
    if (key != kRedrawKey || lineEditing_ || !redrawHook_) return false;
    redrawHook_();
    return true;
}

Text TerminalKeyboard::pollInput() {
    if (auto key = decoded(false)) return std::move(*key);
    readOnce();
    if (auto key = nextKey()) return std::move(*key);
    if (ended_) throw InputEnded{};
    return {};
}

Text TerminalKeyboard::waitKey() {
    return waitFor(std::nullopt);
}

Text TerminalKeyboard::waitKeyUntil(Instant deadline) {
    return waitFor(deadline);
}

Text TerminalKeyboard::waitFor(std::optional<Instant> deadline) {
    for (;;) {
        if (pause_.requested && pause_.requested()) pauseUntilKey();
        Text key = pollKey();
        if (!key.empty() || (deadline && timeline_.now() >= *deadline)) return key;
        waitForInput(deadline);
    }
}

void TerminalKeyboard::discardWaitingKeys() {
    decoder_.clear();
    if (inputIsTerminal_) {
        ::tcflush(fd_, TCIFLUSH);
        return;
    }
    std::array<char, kReadSize> chunk{};
    for (int reads = 0; reads < kMaxDrainReads && !ended_ && readable(); ++reads) {
        const ssize_t count = ::read(fd_, chunk.data(), chunk.size());
        if (count == 0) ended_ = true;
        if (count < 0 && errno != EINTR) break;
    }
}

void TerminalKeyboard::readOnce() {
    if (keptInput_) {
        const std::string kept = keptInput_();
        if (!kept.empty()) decoder_.feed(kept, decoderNow());
    }
    std::array<char, kReadSize> chunk{};
    const std::size_t count = readSome(chunk);
    if (count > 0) decoder_.feed(std::string_view(chunk.data(), count), decoderNow());
}

std::size_t TerminalKeyboard::readSome(std::span<char> into) {
    // A terminal is asked first too: for a moment after a stop it may still be in the shell's
    // modes, where a read would wait for a whole line.
    if (ended_ || !readable()) return 0;
    const ssize_t count = ::read(readFd_, into.data(), into.size());
    if (count > 0) return static_cast<std::size_t>(count);
    // A terminal with VMIN=0 reads 0 bytes when no key is waiting; a pipe or file has ended.
    if (count == 0 && (!inputIsTerminal_ || hungUp_)) ended_ = true;
    // EIO after a hang-up, or a closed descriptor: no key can come any more.
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ended_ = true;
    return 0;
}

void TerminalKeyboard::pauseUntilKey() {
    // What was typed before the pause began is the game's: only what comes after ends it.
    for (int reads = 0; reads < kMaxDrainReads && !ended_ && readable(); ++reads)
        readOnce();
    std::function<void()> waitHook = std::exchange(waitHook_, pause_.show);
    if (pause_.show) pause_.show();
    std::array<char, kReadSize> key{};
    while (!ended_ && readSome(key) == 0)
        waitForInput(std::nullopt);
    waitHook_ = std::move(waitHook);
    if (pause_.end) pause_.end();
}

std::optional<Text> TerminalKeyboard::nextKey() {
    if (auto key = decoded(false)) return key;
    if (!decoder_.hasPartial()) return std::nullopt;
    if (!ended_) {
        const KeyDecoder::TimePoint now = decoderNow();
        if (now < decoder_.dueTime(now)) return std::nullopt;
    }
    return decoded(true);
}

std::optional<Text> TerminalKeyboard::decoded(bool inputQuiet) {
    std::optional<Text> key = decoder_.next(inputQuiet);
    if (const auto content = decoder_.takeDcsReply()) noteReply(*content);
    // Device attributes are answered after the cursor style: without that reply before it,
    // the terminal has no style to tell.
    if (decoder_.takeDeviceAttributesAnswer() && !styleReported_) {
        styleReported_ = true;
        if (cursorStyleHook_) cursorStyleHook_(std::nullopt);
    }
    return key;
}

void TerminalKeyboard::noteReply(std::string_view content) {
    if (styleReported_) return;
    const auto reply = readCursorStyleReply(content);
    if (!reply) return;
    styleReported_ = true;
    if (cursorStyleHook_) cursorStyleHook_(reply->style);
}

int TerminalKeyboard::millisecondsUntilQuiet() {
    if (!decoder_.hasPartial()) return -1;
    const KeyDecoder::TimePoint now = decoderNow();
    const auto left = decoder_.dueTime(now) - now;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(milliseconds, 1, kWaitHookPeriodMs));
}

KeyDecoder::TimePoint TerminalKeyboard::decoderNow() {
    return KeyDecoder::TimePoint{
        std::chrono::duration_cast<KeyDecoder::TimePoint::duration>(timeline_.now())};
}

void TerminalKeyboard::waitForInput(std::optional<Instant> deadline) {
    const int untilQuiet = millisecondsUntilQuiet();
    const int idle = wakeFd_ >= 0 ? -1 : kWaitHookPeriodMs;
    std::chrono::nanoseconds timeout =
        std::chrono::milliseconds(untilQuiet < 0 ? idle : untilQuiet);
    bool untilDeadline = false;
    if (deadline) {
        const auto left = std::max(*deadline - timeline_.now(), Instant::zero());
        untilDeadline = timeout.count() < 0 || left < timeout;
        if (untilDeadline) timeout = left;
    }
    std::array<pollfd, 2> watched{pollfd{.fd = fd_, .events = POLLIN, .revents = 0},
                                  pollfd{.fd = wakeFd_, .events = POLLIN, .revents = 0}};
    const nfds_t count = wakeFd_ >= 0 ? 2 : 1;
    // ppoll, not poll: a deadline of play is kept to the microsecond, not rounded to milliseconds.
    const timespec wait{static_cast<std::time_t>(timeout.count() / 1'000'000'000),
                        static_cast<long>(timeout.count() % 1'000'000'000)};
    const int ready =
        ::ppoll(watched.data(), count, timeout.count() < 0 ? nullptr : &wait, nullptr);
    if (ready < 0 && errno != EINTR) {
        ended_ = true;  // poll() itself failed: waiting again would spin
        return;
    }
    // The deadline is the timeline's: one that keeps time of its own (a test's) is brought to it.
    if (ready == 0 && untilDeadline && timeline_.now() < *deadline) timeline_.sleepUntil(*deadline);
    // A terminal that hung up reads 0 bytes, like one with no key waiting: only poll()
    // tells the two apart. The bytes still held are read before the end counts.
    if (ready > 0 && (watched[0].revents & kGone) != 0) hungUp_ = true;
    const bool woken = ready > 0 && (watched[1].revents & POLLIN) != 0;
    if (woken) drainWakeups(wakeFd_);
    if (ready <= 0 || woken) {
        if (waitHook_) waitHook_();
    }
}

bool TerminalKeyboard::readable() {
    pollfd input{.fd = fd_, .events = POLLIN, .revents = 0};
    // Hang-ups and errors count too: the read then sees the end or the failure.
    if (::poll(&input, 1, 0) <= 0) return false;
    if ((input.revents & kGone) != 0) hungUp_ = true;
    return true;
}

}  // namespace zep
