#pragma once

#include <unistd.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Keyboard.hpp"
#include "core/Timeline.hpp"
#include "keydecoder/InputEncoding.hpp"
#include "keydecoder/KeyDecoder.hpp"
#include "system/SystemTimeline.hpp"

namespace zep {

// Keys from the program's input. On a terminal, the terminal is expected in raw mode (as
// TerminalSession leaves it). Any input is read only after poll() finds bytes. A terminal is
// read through a second, non-blocking opening of it, so that the read never waits, not even
// when another process took the bytes between the poll and the read, nor on a terminal still
// in the shell's modes for a moment after a stop; the shared descriptor's flags stay as they
// are. On a pipe or a file a line feed counts as Enter and the end of the input ends the keys.
class TerminalKeyboard final : public Keyboard {
public:
    // Typed text is read in `encoding`, the locale's. Every time it keeps (when bytes come in,
    // a deadline, the quiet that ends a cut sequence) is on `timeline`, the program's.
    explicit TerminalKeyboard(int inputFd = STDIN_FILENO,
                              InputEncoding encoding = InputEncoding::Utf8,
                              Timeline& timeline = systemTimeline());
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
    ~TerminalKeyboard() override;

    // Makes one read at most when no decoded key is waiting (one more after a redraw key).
    Text pollKey() override;
    // Sleeps in poll() until a key arrives, running the wait hook whenever the wake source has
    // bytes or a signal interrupts the wait, so that a resize is handled while nobody types.
    Text waitKey() override;
    // As waitKey, until a deadline on the timeline: the empty text then.
    Text waitKeyUntil(Instant deadline) override;
    // Drops the decoded keys, the pending bytes and what the terminal or pipe holds.
    void discardWaitingKeys() override;

    void setWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }
    // A descriptor that becomes readable when the wait hook has work (a resize); its bytes are
    // drained before the hook runs. Without one the hook also runs every 100 ms.
    void setWakeSource(int fd) noexcept { wakeFd_ = fd; }
    // Called once with the terminal's cursor style (DECSCUSR number, or nullopt when the
    // terminal has none) when its reply to the question comes in, or its answer to device
    // attributes without one; neither is ever a key.
    void setCursorStyleHook(std::function<void(std::optional<int>)> hook) {
        cursorStyleHook_ = std::move(hook);
    }
    // The terminal was just asked for its cursor style and then for its device attributes:
    // until the answer to the latter has come (or KeyDecoder::kReplyTime has passed with none),
    // what may be the start of a reply is held for up to that time, so that a reply in pieces
    // is still no keys.
    void awaitCursorStyleReply() { decoder_.awaitReply(decoderNow()); }

    // The keys as the terminal's own description says it sends them, beside the decoder's table.
    void setTerminalKeys(TerminalKeys keys) { decoder_.setTerminalKeys(std::move(keys)); }

    [[nodiscard]] bool inputIsTerminal() const noexcept { return inputIsTerminal_; }

    // Bytes typed before a stop that the terminal session read for the keyboard; they come
    // before anything read from the input since.
    void setKeptInputSource(std::function<std::string()> source) { keptInput_ = std::move(source); }

    // A pause, where the suspend character cannot stop the game: `requested` is asked before
    // each wait; `show` hides the game behind the pause's notice (again after a resize), and
    // `end` draws the game again once a key came. That key is the pause's own; what was typed
    // before it stays for the game.
    struct PauseHooks {
        std::function<bool()> requested;
        std::function<void()> show;
        std::function<void()> end;
    };
    void setPauseHooks(PauseHooks hooks) { pause_ = std::move(hooks); }

    // Ctrl+L, as in other full-screen programs, runs the redraw hook instead of coming out as a
    // key, except while a line is edited, where the editor has a rule of its own for it.
    void setRedrawHook(std::function<void()> hook) { redrawHook_ = std::move(hook); }
    void setLineEditing(bool editing) override { lineEditing_ = editing; }

private:
    // pollKey before the redraw key is taken out.
    Text pollInput();
    // Runs the redraw hook for the redraw key, where it is the keyboard's own; false for a key
    // that goes to the game.
    bool tookRedrawKey(const Text& key);
    // One read of what is waiting, fed to the decoder.
    void readOnce();
    // One read of what is waiting, if poll() finds any, noting an end; the bytes read.
    std::size_t readSome(std::span<char> into);
    // Shows the pause until a key comes, and takes that key.
    void pauseUntilKey();
    // The next key, resolving a cut sequence once input has been quiet long enough.
    std::optional<Text> nextKey();
    // The decoder's next key, taking the cursor style from a reply it passed over.
    std::optional<Text> decoded(bool inputQuiet);
    void noteReply(std::string_view content);
    // Milliseconds until a pending cut sequence is due; negative when none is pending.
    [[nodiscard]] int millisecondsUntilQuiet();
    // The next key, waiting for it until `deadline` when one is given (the empty text then).
    Text waitFor(std::optional<Instant> deadline);
    // Waits for input, a wake-up or a signal, at most until `deadline` when one is given.
    void waitForInput(std::optional<Instant> deadline);
    // The timeline's now, as the decoder keeps time.
    [[nodiscard]] KeyDecoder::TimePoint decoderNow();
    // Whether poll() finds the input readable (or hung up, which it notes).
    [[nodiscard]] bool readable();

    int fd_;
    // The terminal's non-blocking second opening that reads go to; fd_ where there is none.
    int readFd_;
    Timeline& timeline_;
    bool inputIsTerminal_;
    bool ended_ = false;
    bool hungUp_ = false;
    int wakeFd_ = -1;
    bool styleReported_ = false;
    KeyDecoder decoder_;
    std::function<void()> waitHook_;
    std::function<void(std::optional<int>)> cursorStyleHook_;
    std::function<void()> redrawHook_;
    std::function<std::string()> keptInput_;
    PauseHooks pause_;
    bool lineEditing_ = false;
};

}  // namespace zep
