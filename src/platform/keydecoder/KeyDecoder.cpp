#include "keydecoder/KeyDecoder.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "keydecoder/ByteClasses.hpp"
#include "keydecoder/ControlString.hpp"
#include "keydecoder/DeviceAttributes.hpp"
#include "keydecoder/KeySequences.hpp"

namespace zep {

namespace {

// The forms of every reply the program asks for: a DCS string and the answer to DA1.
bool mayBecomeReply(std::string_view bytes, InputEncoding encoding) noexcept {
    return mayBecomeDeviceReply(bytes, encoding) || mayBecomeDeviceAttributes(bytes);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    if (consumed_ > 0) {
        pending_.erase(0, consumed_);
        consumed_ = 0;
    }
    pending_.append(bytes);
    if (!bytes.empty()) arrivalUnstamped_ = true;
}

void KeyDecoder::feed(std::string_view bytes, TimePoint now) {
    if (bytes.empty()) return;
    expireReplyWait(now);
    if (pendingBytes() == std::string_view(&keybyte::kEscape, 1) && !arrivalUnstamped_ &&
        now - lastArrival_ >= kEscapeQuietTime) {
        escapeStandsAlone_ = true;
    }
    feed(bytes);
    arrivalUnstamped_ = false;
    lastArrival_ = now;
}

std::optional<Text> KeyDecoder::next(bool inputQuiet) {
    for (;;) {
        if (skipping_ != Skipping::Nothing) skipOverlong();
        if (consumed_ == pending_.size()) {
            if (inputQuiet) skipping_ = Skipping::Nothing;  // quiet input has cut it short
            return std::nullopt;
        }
        const std::string_view rest = pendingBytes();
        KeyMatch match = matchFront(rest);
        if (match.kind == KeyMatch::Kind::Partial) {
            if (!inputQuiet) return std::nullopt;
            match = resolveUnfinished(rest);
        }
        consumed_ += match.length;
        if (match.length > 0) {
            partialSince_.reset();
            escapeStandsAlone_ = false;
        }
        if (match.kind == KeyMatch::Kind::LongSequence) skipping_ = Skipping::Sequence;
        if (match.kind == KeyMatch::Kind::LongString) skipping_ = Skipping::String;
        noteReplies(match);
        if (match.kind == KeyMatch::Kind::Complete && acceptKey(match.key)) {
            return std::move(match.key);
        }
    }
}

// An Escape that stood alone for the quiet time is the Escape key, and what came after it keys
// of their own, unless they may go on with a reply: the start of a reply waits for its end.
KeyMatch KeyDecoder::matchFront(std::string_view rest) const {
    KeyMatch match = matchKey(rest, options_.encoding, terminalKeys_);
    if (!escapeStandsAlone_ || rest.size() < 2) return match;
    const bool reply =
        match.deviceReply || match.deviceAttributes ||
        (match.kind == KeyMatch::Kind::Partial && mayBecomeReply(rest, options_.encoding));
    return reply ? match : KeyMatch::complete(1, Text(1, keybyte::kEscape));
}

void KeyDecoder::noteReplies(const KeyMatch& match) {
    if (match.deviceReply) dcsReply_ = std::string(*match.deviceReply);
    if (match.deviceAttributes) {
        attributesAnswered_ = true;
        awaitingReply_ = false;
    }
}

void KeyDecoder::expireReplyWait(TimePoint now) noexcept {
    if (!awaitingReply_ || !replyDeadline_ || now < *replyDeadline_) return;
    if (heldForReply(pendingBytes())) return;
    awaitingReply_ = false;
}

// A sequence goes on with parameter and intermediate bytes and ends with its final byte, which
// goes with it; any other byte ends it and is decoded as ever. A string ends with BEL, CAN or
// SUB, which go with it, or before an Escape (an ESC \ left on its own is swallowed).
void KeyDecoder::skipOverlong() {
    const bool sequence = skipping_ == Skipping::Sequence;
    const auto rest = pending_.begin() + static_cast<std::ptrdiff_t>(consumed_);
    const auto end = sequence ? std::find_if_not(rest, pending_.end(), keybyte::continuesSequence)
                              : std::find_if(rest, pending_.end(), keybyte::stopsString);
    if (end == pending_.end()) {
        consumed_ = pending_.size();
        return;
    }
    skipping_ = Skipping::Nothing;
    const bool dropsEnd = sequence ? keybyte::endsSequence(*end) : *end != keybyte::kEscape;
    consumed_ = static_cast<std::size_t>(end - pending_.begin()) + (dropsEnd ? 1 : 0);
}

// What was held for a reply that did not come in time is keys after all, and the reply is no
// longer waited for.
KeyMatch KeyDecoder::resolveUnfinished(std::string_view unfinished) {
    if (!heldForReply(unfinished)) return resolveCutSequence(unfinished);
    awaitingReply_ = false;
    return resolveHeldReply(unfinished);
}

KeyDecoder::TimePoint KeyDecoder::dueTime(TimePoint now) {
    expireReplyWait(now);
    if (!hasPartial()) return now;
    if (std::exchange(arrivalUnstamped_, false)) lastArrival_ = now;
    if (!partialSince_) partialSince_ = now;
    if (heldForReply(pendingBytes())) {
        return *partialSince_ + kReplyTime;
    }
    return lastArrival_ + kEscapeQuietTime;
}

bool KeyDecoder::heldForReply(std::string_view unfinished) const noexcept {
    return awaitingReply_ && skipping_ == Skipping::Nothing && !unfinished.empty() &&
           mayBecomeReply(unfinished, options_.encoding);
}

std::optional<std::string> KeyDecoder::takeDcsReply() {
    return std::exchange(dcsReply_, std::nullopt);
}

bool KeyDecoder::acceptKey(Text& key) {
    const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, key == "\r");
    if (key.empty()) return false;
    if (options_.lineFeedIsEnter && key == "\n") {
        if (afterCarriageReturn) return false;
        key = "\r";
    }
    return true;
}

void KeyDecoder::clear() noexcept {
    pending_.clear();
    consumed_ = 0;
    afterCarriageReturn_ = false;
    skipping_ = Skipping::Nothing;
    arrivalUnstamped_ = false;
    partialSince_.reset();
    escapeStandsAlone_ = false;
}

}  // namespace zep
