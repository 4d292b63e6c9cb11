#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Text.hpp"
#include "keydecoder/InputEncoding.hpp"
#include "keydecoder/KeyMatch.hpp"
#include "keydecoder/TerminalKeys.hpp"

namespace zep {

// Turns the bytes a terminal sends into key texts, in order, each key once. It never reads a
// clock: the caller says whether the input has been quiet long enough to end a cut sequence,
// which is how a lone Escape is told from the start of a longer sequence, or gives the time.
class KeyDecoder {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // How long input must stay quiet before a pending Escape is the Escape key, as in other
    // terminal programs: long enough for a sequence split between reads, short to the player.
    static constexpr std::chrono::milliseconds kEscapeQuietTime{50};
    // How long a reply that was asked for may take from its first byte to its last, however it
    // pauses between them (a slow link delivers it in pieces). Only what may still become the
    // reply is held that long, and only until the reply has come.
    static constexpr std::chrono::milliseconds kReplyTime{1000};

    struct Options {
        // Redirected input ends lines with a line feed, where a terminal in raw mode sends 13
        // for Enter and 10 only for Ctrl+J. A line feed right after 13 is then dropped too.
        bool lineFeedIsEnter = false;
        // What the bytes of typed text above 0x7f stand for.
        InputEncoding encoding = InputEncoding::Utf8;
    };

    KeyDecoder() = default;
    explicit KeyDecoder(Options options) noexcept : options_(options) {}

    // The terminal's own key sequences, taken before the decoder's table.
    void setTerminalKeys(TerminalKeys keys) { terminalKeys_ = std::move(keys); }

    void feed(std::string_view bytes);
    // As feed, with the time the bytes came in: a lone Escape that was quiet for
    // kEscapeQuietTime before them is the Escape key, whatever comes after it, unless they go on
    // with an awaited reply.
    void feed(std::string_view bytes, TimePoint now);

    // The next key, or nothing while the bytes left are an unfinished sequence (or none).
    // With `inputQuiet`, an unfinished sequence is resolved now: a lone Escape becomes the
    // Escape key, a cut sequence is dropped.
    std::optional<Text> next(bool inputQuiet = false);

    // Bytes are pending that `next` has not turned into keys; after `next` came back empty
    // they are an unfinished sequence waiting for more input or for quiet.
    [[nodiscard]] bool hasPartial() const noexcept {
        return consumed_ < pending_.size() || skipping_ != Skipping::Nothing;
    }

    // The content of the last DCS string the terminal sent, between ESC P and ESC \ (for the
    // reply to a request for the cursor style, "1$r2 q" or "0$r"), once: a second call finds
    // nothing until another one has come. Control strings never come out as keys; a DCS string
    // is recorded when `next` passes over it, so the keys typed before it come out first.
    std::optional<std::string> takeDcsReply();

    // Replies (a DCS string, then the answer to primary device attributes) have been asked for:
    // until the answer to device attributes has come, or until unfinished bytes that might have
    // become a reply were held for kReplyTime and given up, those bytes are held longer than a
    // cut sequence. With `askedAt`, the wait also ends kReplyTime after it while nothing that
    // may become a reply is pending (a terminal that answers nothing).
    void awaitReply() noexcept { awaitingReply_ = true; }
    void awaitReply(TimePoint askedAt) noexcept {
        awaitingReply_ = true;
        replyDeadline_ = askedAt + kReplyTime;
    }
    [[nodiscard]] bool awaitsReply() const noexcept { return awaitingReply_; }
    // Whether the answer to primary device attributes came since the last call.
    bool takeDeviceAttributesAnswer() noexcept { return std::exchange(attributesAnswered_, false); }

    // When the unfinished bytes that `next` left pending are to be resolved with `inputQuiet`:
    // kEscapeQuietTime after the input's last bytes, or kReplyTime after the first byte of what
    // may become an awaited reply. Times are taken as the decoder first sees them at `now`, so
    // that a caller reads its clock only while something is pending. `now` when nothing is.
    TimePoint dueTime(TimePoint now);

    // Drops every pending byte.
    void clear() noexcept;

private:
    // Applies the line-feed option; false when the key is to be dropped.
    bool acceptKey(Text& key);
    // The key that unfinished bytes stand for once the input is quiet.
    KeyMatch resolveUnfinished(std::string_view unfinished);
    // The unfinished bytes at the front are held for an awaited reply.
    [[nodiscard]] bool heldForReply(std::string_view unfinished) const noexcept;
    // Drops the bytes of an overlong sequence or control string up to its end, or all of them.
    void skipOverlong();
    // What the bytes at the front stand for, with a lone Escape decided by time.
    KeyMatch matchFront(std::string_view rest) const;
    // Takes in what a match says of the replies.
    void noteReplies(const KeyMatch& match);
    // Ends the wait for replies at its deadline, unless a reply may be on its way.
    void expireReplyWait(TimePoint now) noexcept;
    [[nodiscard]] std::string_view pendingBytes() const noexcept {
        return std::string_view(pending_).substr(consumed_);
    }

    Options options_;
    TerminalKeys terminalKeys_;
    std::string pending_;
    std::size_t consumed_ = 0;
    bool afterCarriageReturn_ = false;
    // The rest of an overlong sequence or string, still to be dropped as it comes.
    enum class Skipping : std::uint8_t { Nothing, Sequence, String };
    Skipping skipping_ = Skipping::Nothing;
    std::optional<std::string> dcsReply_;
    bool awaitingReply_ = false;
    std::optional<TimePoint> replyDeadline_;
    bool attributesAnswered_ = false;
    // The Escape at the front was quiet for kEscapeQuietTime before the next bytes came.
    bool escapeStandsAlone_ = false;
    // Bytes came in whose arrival time is not taken yet.
    bool arrivalUnstamped_ = false;
    TimePoint lastArrival_{};
    // When the unfinished bytes at the front were first seen pending.
    std::optional<TimePoint> partialSince_;
};

}  // namespace zep
